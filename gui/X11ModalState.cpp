#include "gui/X11ModalState.h"

#include <QGuiApplication>
#include <QWidget>
#include <xcb/xcb.h>

#include "gui/X11Atom.h"

// The request goes to the root window as the window-manager hints ask for
// it: _NET_WM_STATE, add (1), _NET_WM_STATE_MODAL, from an application (1).
// The X server hands it to the manager after the map request made before it.
void AskModalStateOnX11(const QWidget& window) {
  auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (x11 == nullptr || x11->connection() == nullptr || !window.isVisible()) return;
  xcb_connection_t* connection = x11->connection();
  static const xcb_atom_t state = X11Atom(connection, "_NET_WM_STATE");
  static const xcb_atom_t modal = X11Atom(connection, "_NET_WM_STATE_MODAL");
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
  if (state == XCB_ATOM_NONE || modal == XCB_ATOM_NONE || screen == nullptr) return;
  xcb_client_message_event_t event{};
  event.response_type = XCB_CLIENT_MESSAGE;
  event.format = 32;
  event.window = static_cast<xcb_window_t>(window.winId());
  event.type = state;
  event.data.data32[0] = 1;
  event.data.data32[1] = modal;
  event.data.data32[3] = 1;
  xcb_send_event(connection, 0, screen->root,
                 XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&event));
  xcb_flush(connection);
}
