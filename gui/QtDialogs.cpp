#include "gui/QtDialogs.h"

#include <QMessageBox>
#include <QWidget>

#include "platform/dialogs.h"

namespace {

class QtMessageBoxes : public platform::DialogBackend {
 public:
  int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) override {
    // The owner is a form's window (TApplication::Handle) or nothing.
    QMessageBox box(IconOf(type), QString::fromUtf8(caption != nullptr ? caption : ""),
                    QString::fromUtf8(text != nullptr ? text : ""), QMessageBox::Ok,
                    static_cast<QWidget*>(owner));
    box.setTextFormat(Qt::PlainText);
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);  // an address or a reason can be copied
    box.exec();
    return IDOK;
  }

 private:
  static QMessageBox::Icon IconOf(UINT type) {
    return (type & 0xF0) == MB_ICONERROR ? QMessageBox::Critical : QMessageBox::NoIcon;
  }
};

QtMessageBoxes g_boxes;

}  // namespace

void InstallQtMessageBoxes() {
  // Setting a backend is also how the earlier one is learned, so one found in place is put back.
  platform::DialogBackend* previous = platform::SetDialogBackend(&g_boxes);
  if (previous != nullptr && previous != &g_boxes) platform::SetDialogBackend(previous);
}
