#include "gui/Button.h"

#include <QKeyEvent>
#include <QPushButton>

TButton::TButton(TForm& form) : TControl(form, new QPushButton) {
  QObject::connect(Button(), &QPushButton::clicked, [this] { Click(); });
}

QPushButton* TButton::Button() const { return static_cast<QPushButton*>(Widget()); }

std::string TButton::Caption() const { return Button()->text().toStdString(); }

void TButton::SetCaption(const std::string& caption) { Button()->setText(QString::fromStdString(caption)); }

// Qt presses a button on Enter only inside its own dialogs; ours are plain
// windows. Space is Qt's already. A held Enter presses once.
bool TButton::WidgetEvent(QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (enter && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
      if (!key->isAutoRepeat()) Button()->click();
      return true;
    }
  }
  return TControl::WidgetEvent(event);
}
