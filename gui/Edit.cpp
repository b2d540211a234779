/*
 * Passes the text and the length limit on to a QLineEdit, converting between UTF-8 and QString.
 */
#include "gui/Edit.h"

#include <QLineEdit>
#include <limits>

TEdit::TEdit(TForm& form) : TControl(form, new QLineEdit) { SetMaxLength(0); }

QLineEdit* TEdit::LineEdit() const { return static_cast<QLineEdit*>(Widget()); }

std::string TEdit::Text() const { return LineEdit()->text().toStdString(); }

void TEdit::SetText(const std::string& text) { LineEdit()->setText(QString::fromStdString(text)); }

void TEdit::SetMaxLength(int length) {
  maxLength_ = length;
  // QLineEdit's own limit is 32767 characters, so "no limit" has to be set explicitly.
  LineEdit()->setMaxLength(length > 0 ? length : std::numeric_limits<int>::max());
}
