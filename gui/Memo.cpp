#include "gui/Memo.h"

#include <QPlainTextEdit>

TMemo::TMemo(TForm& form) : TControl(form, new QPlainTextEdit) {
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

void TMemo::ReadProperty(const component::PropertyEntry& p, TFormReader& r) {
  if (p.name == "Lines.Strings") {
    SetLines(r.List(p));
  } else if (p.name == "ReadOnly") {
    SetReadOnly(r.Boolean(p));
  } else if (p.name == "WordWrap") {
    SetWordWrap(r.Boolean(p));
  } else if (p.name == "ScrollBars") {
    const std::string& s = r.Ident(p);
    const bool v = s == "ssVertical" || s == "ssBoth";
    const bool h = s == "ssHorizontal" || s == "ssBoth";
    if (!v && !h && s != "ssNone") r.Fail(p, "unknown scroll bars " + s);
    TextEdit()->setVerticalScrollBarPolicy(v ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    TextEdit()->setHorizontalScrollBarPolicy(h ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  } else {
    TControl::ReadProperty(p, r);
  }
}
