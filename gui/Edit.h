#pragma once
// TEdit: a one-line text field. MaxLength 0 means no limit.
#include <string>

#include "gui/Control.h"

class QLineEdit;

class TEdit : public TControl {
 public:
  explicit TEdit(TForm& form);
  std::string Text() const;
  void SetText(const std::string& text);
  int MaxLength() const { return maxLength_; }
  void SetMaxLength(int length);
  QLineEdit* LineEdit() const;

 private:
  int maxLength_ = 0;
};
