#include "gui/Memo.h"

#include <QPlainTextEdit>

TMemo::TMemo(TForm& form) : TControl(form, new QPlainTextEdit) {
  // Mouse events the text area does not accept stop here instead of going on to its parent
  // widgets.
  TextEdit()->viewport()->setAttribute(Qt::WA_NoMousePropagation);
  SetWordWrap(wordWrap_);
}

QPlainTextEdit* TMemo::TextEdit() const { return static_cast<QPlainTextEdit*>(Widget()); }

void TMemo::SetLines(std::vector<std::string> lines) {
  lines_ = std::move(lines);
  QStringList text;
  for (const std::string& line : lines_) text << QString::fromStdString(line);
  TextEdit()->setPlainText(text.join('\n'));
}

void TMemo::SetReadOnly(bool on) {
  readOnly_ = on;
  TextEdit()->setReadOnly(on);
}

void TMemo::SetWordWrap(bool on) {
  wordWrap_ = on;
  TextEdit()->setLineWrapMode(on ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

void TMemo::SetScrollBars(TScrollStyle scrollBars) {
  scrollBars_ = scrollBars;
  ApplyScrollBars();
}

void TMemo::SetGivingWay(bool on) {
  givingWay_ = on;
  ApplyScrollBars();
}

void TMemo::ApplyScrollBars() {
  const bool v = scrollBars_ == TScrollStyle::ssVertical || scrollBars_ == TScrollStyle::ssBoth;
  const bool h = scrollBars_ == TScrollStyle::ssHorizontal || scrollBars_ == TScrollStyle::ssBoth;
  TextEdit()->setVerticalScrollBarPolicy(v ? Qt::ScrollBarAlwaysOn
                                           : givingWay_ ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  TextEdit()->setHorizontalScrollBarPolicy(h ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}
