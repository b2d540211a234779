#pragma once
// TRadioGroup: a captioned box of radio buttons, one column, one of them
// selected (ItemIndex, -1 for none). A click on an item selects it and calls
// OnClick.
#include <memory>
#include <string>
#include <vector>

#include "gui/Control.h"

class QButtonGroup;
class QGroupBox;
class QRadioButton;

class TRadioGroup : public TControl {
 public:
  explicit TRadioGroup(TForm& form);
  ~TRadioGroup() override;
  std::string Caption() const;
  void SetCaption(const std::string& caption);
  const std::vector<std::string>& Items() const { return items_; }
  void SetItems(std::vector<std::string> items);
  int ItemIndex() const { return itemIndex_; }
  void SetItemIndex(int index);
  // The button of an item, for tests and for the screen.
  QRadioButton* Button(int index) const;
  QGroupBox* Box() const;

 private:
  void ButtonClicked(int index);
  void UpdateChecks();

  std::vector<std::string> items_;
  int itemIndex_ = -1;
  std::unique_ptr<QButtonGroup> group_;
};
