#pragma once
// Keeping a modal window's input to itself where the window system cannot.
//
// On X11 the window manager keeps a modal window above its owner and gives
// it the keyboard back when the owner is clicked. Wayland has no modal
// windows: a click on the owner gives the owner the keyboard, and the keys
// typed then would be lost. There the program keeps the other windows'
// input away itself while a form is modal: clicks, the wheel, close
// requests and shortcuts on them are dropped, and keys typed into them go
// to the modal window, where the user meant them. Windows that belong to
// the modal one (its message boxes) take their input as usual.
#include <QObject>
#include <optional>

class QWidget;
class QWindow;

class ModalInputGuard : public QObject {
 public:
  // Guards `modal` from now on (a filter on the whole application).
  explicit ModalInputGuard(QWidget& modal);
  ~ModalInputGuard() override;
  ModalInputGuard(const ModalInputGuard&) = delete;
  ModalInputGuard& operator=(const ModalInputGuard&) = delete;

  bool eventFilter(QObject* target, QEvent* event) override;

 private:
  bool Blocked(const QWindow* window) const;

  QWidget& modal_;
};

// Whether the window system keeps a modal window's input to it (X11 and
// Qt's own platforms do; Wayland does not). Tests may force the answer.
bool WindowSystemKeepsModalInput();
void SetWindowSystemKeepsModalInputForTesting(std::optional<bool> keeps);
