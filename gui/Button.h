#pragma once
// TButton: a push button; a click calls OnClick, and so do Space and Enter
// while it has the focus.
#include <string>

#include "gui/Control.h"

class QPushButton;

class TButton : public TControl {
 public:
  explicit TButton(TForm& form);
  std::string Caption() const;
  void SetCaption(const std::string& caption);
  QPushButton* Button() const;

 protected:
  bool WidgetEvent(QEvent* event) override;
};
