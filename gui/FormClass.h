#pragma once
// The class table of forms: the published properties of a form's stored
// description, in stored order. A form is stored under its own class name
// (TForm1), with these properties.
#include "component/Properties.h"

const component::ClassInfo& FormClass();
