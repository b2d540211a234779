#pragma once
// The class tables of the class library's controls and of the timer: the
// published properties that their stored descriptions hold, in stored
// order, with their declared defaults.
#include "component/Properties.h"

const component::ClassInfo& ButtonClass();
const component::ClassInfo& LabelClass();
const component::ClassInfo& EditClass();
const component::ClassInfo& MemoClass();
const component::ClassInfo& RadioGroupClass();
const component::ClassInfo& ImageClass();
const component::ClassInfo& ProgressBarClass();
const component::ClassInfo& TimerClass();
