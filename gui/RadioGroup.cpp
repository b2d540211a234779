/*
 * Shows the items as radio buttons in a group box and keeps the chosen one in itemIndex_, -1 for
 * none. A button's id is the index of its item, which ties clicks, checks and items_ together.
 * Setting the items or the index ends in UpdateChecks, which makes the buttons follow itemIndex_.
 */
#include "gui/RadioGroup.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

TRadioGroup::TRadioGroup(TForm& form) : TControl(form, new QGroupBox), group_(std::make_unique<QButtonGroup>()) {
  auto* layout = new QVBoxLayout(Box());
  layout->setContentsMargins(8, 2, 8, 2);
  layout->setSpacing(0);
  // idClicked is not sent by setChecked, so UpdateChecks does not lead to a Click.
  QObject::connect(group_.get(), &QButtonGroup::idClicked, [this](int id) { ButtonClicked(id); });
}

TRadioGroup::~TRadioGroup() = default;

QGroupBox* TRadioGroup::Box() const { return static_cast<QGroupBox*>(Widget()); }

std::string TRadioGroup::Caption() const { return Box()->title().toStdString(); }
void TRadioGroup::SetCaption(const std::string& caption) { Box()->setTitle(QString::fromStdString(caption)); }

QRadioButton* TRadioGroup::Button(int index) const {
  return static_cast<QRadioButton*>(group_->button(index));
}

void TRadioGroup::SetItems(std::vector<std::string> items) {
  for (QAbstractButton* b : group_->buttons()) {
    group_->removeButton(b);
    delete b;
  }
  items_ = std::move(items);
  for (size_t i = 0; i < items_.size(); ++i) {
    auto* button = new QRadioButton(QString::fromStdString(items_[i]), Box());
    button->setAttribute(Qt::WA_NoMousePropagation);
    group_->addButton(button, static_cast<int>(i));
    Box()->layout()->addWidget(button);
  }
  UpdateChecks();
}

void TRadioGroup::SetItemIndex(int index) {
  itemIndex_ = index >= 0 && index < static_cast<int>(items_.size()) ? index : -1;
  // With index 2 loaded before three items, -1 would lose the choice; 2 is kept, UpdateChecks
  // returns early, and SetItems then checks the third button.
  if (Loading()) itemIndex_ = index;  // the items may come after the index
  UpdateChecks();
}

void TRadioGroup::UpdateChecks() {
  if (itemIndex_ >= static_cast<int>(items_.size())) return;
  // An exclusive group does not let its checked button be unchecked, which index -1 needs.
  group_->setExclusive(false);
  for (QAbstractButton* b : group_->buttons()) b->setChecked(group_->id(b) == itemIndex_);
  group_->setExclusive(true);
}

void TRadioGroup::ButtonClicked(int index) {
  // Stored first, so that whatever Click runs reads the new index.
  itemIndex_ = index;
  Click();
}
