/*
 * Links a form's controls into a keyboard chain by their TabOrder values, then gives the focus to
 * the first one that can take it. Controls with a negative value stay out of both steps.
 */
#include "gui/TabOrder.h"

#include <QWidget>
#include <algorithm>
#include <vector>

#include "gui/Control.h"
#include "gui/Form.h"

namespace {

// The control, or the first control inside it, that the Tab key can reach.
QWidget* TabStop(QWidget* widget) {
  // isHidden stays false for a child whose window is merely not shown yet, so this also works
  // before the form opens.
  if (!widget->isEnabled() || widget->isHidden()) return nullptr;
  if (widget->focusPolicy() & Qt::TabFocus) return widget;
  // findChildren searches all levels, so a composite control can be represented by a focusable
  // widget inside it.
  for (QWidget* child : widget->findChildren<QWidget*>())
    if (child->isEnabled() && !child->isHidden() && (child->focusPolicy() & Qt::TabFocus)) return child;
  return nullptr;
}

}  // namespace

void ApplyTabOrder(TForm& form) {
  std::vector<TControl*> order;
  for (TComponent* c : form.Components())
    if (auto* control = dynamic_cast<TControl*>(c); control != nullptr && control->TabOrder() >= 0)
      order.push_back(control);
  // Stability keeps controls of equal TabOrder in component order: values 1, 0, 1 give second,
  // first, third.
  std::stable_sort(order.begin(), order.end(),
                   [](TControl* a, TControl* b) { return a->TabOrder() < b->TabOrder(); });
  for (size_t i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1]->Widget(), order[i]->Widget());
  for (TControl* control : order) {
    if (QWidget* stop = TabStop(control->Widget())) {
      stop->setFocus(Qt::TabFocusReason);
      break;
    }
  }
}
