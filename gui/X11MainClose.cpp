#include "gui/X11MainClose.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <xcb/xcb.h>

#include "gui/Form.h"
#include "gui/ProgramState.h"
#include "gui/X11Atom.h"

namespace {

class CloseFilter : public QAbstractNativeEventFilter {
 public:
  explicit CloseFilter(xcb_connection_t* connection)
      : protocols_(X11Atom(connection, "WM_PROTOCOLS")), deleteWindow_(X11Atom(connection, "WM_DELETE_WINDOW")) {}

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE) return false;
    const auto* client = static_cast<const xcb_client_message_event_t*>(message);
    if (client->type != protocols_ || client->format != 32 || client->data.data32[0] != deleteWindow_) return false;
    const TForm* main = Program().mainForm;
    if (main == nullptr || client->window != main->Window()->winId()) return false;
    const QWindow* modal = QGuiApplication::modalWindow();
    if (modal == nullptr || modal == main->Window()->windowHandle()) return false;  // Qt delivers it itself
    return RequestMainCloseWhileModal();
  }

 private:
  xcb_atom_t protocols_;
  xcb_atom_t deleteWindow_;
};

}  // namespace

void WatchMainCloseOnX11() {
  static CloseFilter* filter = nullptr;
  if (filter != nullptr) return;
  auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (x11 == nullptr || x11->connection() == nullptr) return;
  filter = new CloseFilter(x11->connection());
  qGuiApp->installNativeEventFilter(filter);
}
