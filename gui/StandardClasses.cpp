/*
 * Registers the class tables of seven controls and the timer with the component layer's registry.
 */
#include "gui/StandardClasses.h"

#include "gui/ControlClasses.h"

void RegisterStandardClasses() {
  for (const component::ClassInfo* info : {&ButtonClass(), &LabelClass(), &EditClass(), &MemoClass(),
                                           &RadioGroupClass(), &ImageClass(), &ProgressBarClass(), &TimerClass()})
    component::Classes().Register(*info);
}
