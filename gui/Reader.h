#pragma once
// Forms and their stored descriptions: reading a form from one, and storing
// it back.
//
// A form is loaded by the component layer's loader (component/Streaming.h)
// with the form's class table (FormClass.h) and the controls' tables
// (ControlClasses.h, registered by RegisterStandardClasses): each child
// object is created by its class name and bound to the form's published
// field of that name; handler names (OnClick = Button5Click) bind to the
// form's published methods. An unknown method, class or property, or a
// value of the wrong kind, is a read error (component::DescriptionError)
// naming the line. After a failed read the form has no components from it
// and its fields are cleared.
//
// Storing writes the form under its class name with what it holds now; the
// text reads back to a form equal in every stored property.
#include <string>

#include "component/Description.h"

class TForm;

// Builds the form from the entry, which must be of class className.
void ReadForm(TForm& form, const component::ObjectEntry& entry, const std::string& className);
// Reads the stored description from a Qt resource and builds the form.
void LoadFormResource(TForm& form, const std::string& resource, const std::string& className);

// The form's description as it stands.
component::ObjectEntry StoreForm(const TForm& form);
