#include "gui/ModalInput.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>
#include <memory>

#include "gui/Form.h"
#include "gui/ProgramState.h"

namespace {
std::optional<bool> g_keepsForTesting;

// Input that would reach a blocked window.
bool IsInput(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
      return true;
    default:
      return false;
  }
}
}  // namespace

ModalInputGuard::ModalInputGuard(QWidget& modal) : modal_(modal) { qApp->installEventFilter(this); }

ModalInputGuard::~ModalInputGuard() { qApp->removeEventFilter(this); }

// The modal window and the windows that belong to it (its message boxes)
// are free; every other window of the program is blocked.
bool ModalInputGuard::Blocked(const QWindow* window) const {
  const QWindow* own = modal_.windowHandle();
  for (const QWindow* w = window; w != nullptr; w = w->transientParent())
    if (w == own) return false;
  return true;
}

bool ModalInputGuard::eventFilter(QObject* target, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type == QEvent::Shortcut) {  // a mnemonic of a blocked window's button
    const auto* widget = qobject_cast<QWidget*>(target);
    return widget != nullptr && widget->window()->windowHandle() != nullptr &&
           Blocked(widget->window()->windowHandle());
  }
  const auto* window = qobject_cast<QWindow*>(target);
  if (window == nullptr || !Blocked(window)) return false;
  if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
    QWidget* to = modal_.focusWidget() != nullptr ? modal_.focusWidget() : &modal_;
    std::unique_ptr<QKeyEvent> key(static_cast<QKeyEvent*>(event)->clone());
    QCoreApplication::sendEvent(to, key.get());
    return true;
  }
  if (type == QEvent::Close) {
    event->ignore();  // the window stays open; the main window's close goes to the program
    const TForm* main = Program().mainForm;
    if (main != nullptr && main->Window()->windowHandle() == window) RequestMainCloseWhileModal();
    return true;
  }
  return IsInput(type);
}

bool WindowSystemKeepsModalInput() {
  if (g_keepsForTesting) return *g_keepsForTesting;
  return !QGuiApplication::platformName().startsWith("wayland");
}

void SetWindowSystemKeepsModalInputForTesting(std::optional<bool> keeps) { g_keepsForTesting = keeps; }
