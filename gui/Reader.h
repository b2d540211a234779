#pragma once
// Building a form from its stored description.
//
// The reader creates each child object by its class name (the registry
// below, then the component layer's registry for non-visual components such
// as a tone generator, which that layer loads), gives it its name, binds it to the form's published field of that
// name, and applies its stored properties in stored order. Event properties
// (OnClick = Button5Click) bind to the form's published methods by name; an
// unknown method, class or property, or a value of the wrong kind, is a read
// error (component::DescriptionError) naming the line.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "component/Description.h"
#include "gui/Events.h"
#include "gui/Graphics.h"

class TComponent;
class TForm;
class TFormReader;

// A component that applies its own stored properties.
class TStoredProperties {
 public:
  virtual ~TStoredProperties() = default;
  // Applies one stored property; the default reports it as unknown.
  virtual void ReadProperty(const component::PropertyEntry& property, TFormReader& reader);
};

// How the reader makes and loads one class of component.
struct TComponentClass {
  // Creates the component, owned by the form and placed on it.
  std::function<TComponent*(TForm& form)> create;
  // Applies the stored properties of the entry to the new component.
  std::function<void(TComponent& component, const component::ObjectEntry& entry, TFormReader& reader)> load;
};

// Makes a class known to the reader (the class library registers its own
// controls; a program registers its other components).
void RegisterComponentClass(const std::string& className, TComponentClass cls);
const TComponentClass* FindComponentClass(const std::string& className);
// Loads an entry by handing each property to the component's ReadProperty.
void LoadStoredProperties(TComponent& component, const component::ObjectEntry& entry, TFormReader& reader);

class TFormReader {
 public:
  explicit TFormReader(TForm& root) : root_(root) {}

  // Builds the whole form: its properties, then its components in order.
  void ReadForm(const component::ObjectEntry& entry, const std::string& className);

  // Typed access to stored values; a value of another kind is a read error.
  int32_t Integer(const component::PropertyEntry& p) const;
  double Float(const component::PropertyEntry& p) const;
  const std::string& String(const component::PropertyEntry& p) const;
  const std::string& Ident(const component::PropertyEntry& p) const;
  bool Boolean(const component::PropertyEntry& p) const;
  const component::IdentifierSet& Set(const component::PropertyEntry& p) const;
  const component::StringList& List(const component::PropertyEntry& p) const;
  const component::Binary& Bytes(const component::PropertyEntry& p) const;
  TColor Color(const component::PropertyEntry& p) const;
  TFontStyles FontStyles(const component::PropertyEntry& p) const;
  TCursor Cursor(const component::PropertyEntry& p) const;

  // Handlers bound by name to the form's published methods.
  TNotifyEvent NotifyHandler(const component::PropertyEntry& p) const;
  TMouseMoveEvent MouseMoveHandler(const component::PropertyEntry& p) const;
  TCloseEvent CloseHandler(const component::PropertyEntry& p) const;

  [[noreturn]] void Fail(const component::PropertyEntry& p, const std::string& reason) const;

 private:
  template <class Handler>
  Handler Method(const component::PropertyEntry& p) const;
  void ReadChild(const component::ObjectEntry& entry);
  void Bind(const component::ObjectEntry& entry, TComponent* component);

  TForm& root_;
  std::vector<TComponent*> loaded_;  // by this reader, to leave the loading state together
};
