#include "gui/Reader.h"

#include <limits>
#include <map>
#include <vector>

#include "component/Properties.h"
#include "component/Streaming.h"
#include "gui/Form.h"

using component::DescriptionError;
using component::ObjectEntry;
using component::PropertyEntry;

namespace {

std::map<std::string, TComponentClass>& Registry() {
  static std::map<std::string, TComponentClass> registry;
  return registry;
}

template <class T>
const T& Get(const TFormReader& r, const PropertyEntry& p, const char* wanted) {
  const T* v = std::get_if<T>(&p.value);
  if (v == nullptr) r.Fail(p, std::string("expected ") + wanted + ", found " + component::KindName(p.value));
  return *v;
}

}  // namespace

void TStoredProperties::ReadProperty(const PropertyEntry& p, TFormReader& r) {
  r.Fail(p, "no such property");
}

void RegisterComponentClass(const std::string& className, TComponentClass cls) {
  Registry()[className] = std::move(cls);
}

const TComponentClass* FindComponentClass(const std::string& className) {
  const auto it = Registry().find(className);
  return it == Registry().end() ? nullptr : &it->second;
}

void LoadStoredProperties(TComponent& component, const ObjectEntry& entry, TFormReader& reader) {
  auto* target = dynamic_cast<TStoredProperties*>(&component);
  if (target == nullptr) throw DescriptionError(entry.line, "", "class " + entry.className + " has no stored properties");
  for (const PropertyEntry& p : entry.properties) target->ReadProperty(p, reader);
  if (!entry.children.empty())
    throw DescriptionError(entry.children.front().line, "", entry.name + " cannot hold components");
}

void TFormReader::ReadForm(const ObjectEntry& entry, const std::string& className) {
  if (entry.className != className)
    throw DescriptionError(entry.line, "", "the description is of class " + entry.className + ", not " + className);
  root_.SetName(entry.name);
  root_.BeginLoading();
  for (const PropertyEntry& p : entry.properties) root_.ReadProperty(p, *this);
  for (const ObjectEntry& child : entry.children) ReadChild(child);
  for (TComponent* c : loaded_) c->EndLoading();
  root_.EndLoading();
  root_.DescriptionLoaded();
}

void TFormReader::ReadChild(const ObjectEntry& entry) {
  if (root_.FindComponent(entry.name) != nullptr)
    throw DescriptionError(entry.line, "", "a component named " + entry.name + " already exists");
  if (const TComponentClass* cls = FindComponentClass(entry.className)) {
    TComponent* component = cls->create(root_);
    Bind(entry, component);
    component->BeginLoading();
    loaded_.push_back(component);
    cls->load(*component, entry, *this);
    return;
  }
  // Other components (a tone generator, say) are made and filled by the
  // component layer from their published properties.
  const component::ClassInfo* info = component::Classes().Find(entry.className);
  if (info == nullptr || !info->create)
    throw DescriptionError(entry.line, "", "class " + entry.className + " not found");
  TComponent* component = info->create(&root_);
  Bind(entry, component);
  component::LoadComponent(*component, entry);
}

void TFormReader::Bind(const ObjectEntry& entry, TComponent* component) {
  component->SetName(entry.name);
  if (!root_.BindField(entry.name, component))
    throw DescriptionError(entry.line, "", "the field " + entry.name + " is not of class " + entry.className);
}

int32_t TFormReader::Integer(const PropertyEntry& p) const {
  const int64_t v = Get<int64_t>(*this, p, "an integer");
  if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
    Fail(p, "integer out of range");
  return static_cast<int32_t>(v);
}

double TFormReader::Float(const PropertyEntry& p) const {
  if (const auto* i = std::get_if<int64_t>(&p.value)) return static_cast<double>(*i);
  return Get<double>(*this, p, "a number");
}

const std::string& TFormReader::String(const PropertyEntry& p) const {
  return Get<std::string>(*this, p, "a string");
}

const std::string& TFormReader::Ident(const PropertyEntry& p) const {
  return Get<component::Identifier>(*this, p, "an identifier").name;
}

bool TFormReader::Boolean(const PropertyEntry& p) const {
  const std::string& v = Ident(p);
  if (v == "True" || v == "true") return true;
  if (v == "False" || v == "false") return false;
  Fail(p, "expected True or False, found " + v);
}

const component::IdentifierSet& TFormReader::Set(const PropertyEntry& p) const {
  return Get<component::IdentifierSet>(*this, p, "a set");
}

const component::StringList& TFormReader::List(const PropertyEntry& p) const {
  return Get<component::StringList>(*this, p, "a list of strings");
}

const component::Binary& TFormReader::Bytes(const PropertyEntry& p) const {
  return Get<component::Binary>(*this, p, "binary data");
}

TColor TFormReader::Color(const PropertyEntry& p) const {
  if (const auto* i = std::get_if<int64_t>(&p.value)) {
    if (*i < 0 || *i > 0xFFFFFF) Fail(p, "colour out of range");
    return static_cast<TColor>(*i);
  }
  const std::string& name = Ident(p);
  const auto color = ColorFromIdent(name);
  if (!color) Fail(p, "unknown colour " + name);
  return *color;
}

TFontStyles TFormReader::FontStyles(const PropertyEntry& p) const {
  TFontStyles styles = 0;
  for (const std::string& name : Set(p)) {
    const auto style = FontStyleFromIdent(name);
    if (!style) Fail(p, "unknown font style " + name);
    styles |= *style;
  }
  return styles;
}

TCursor TFormReader::Cursor(const PropertyEntry& p) const {
  const std::string& name = Ident(p);
  const auto cursor = CursorFromIdent(name);
  if (!cursor) Fail(p, "unknown cursor " + name);
  return *cursor;
}

template <class Handler>
Handler TFormReader::Method(const PropertyEntry& p) const {
  const std::string& name = Ident(p);
  const TMethod* method = root_.FindMethod(name);
  if (method == nullptr) Fail(p, "method " + name + " not found");
  const Handler* handler = std::get_if<Handler>(method);
  if (handler == nullptr) Fail(p, "method " + name + " does not fit the event " + p.name);
  return *handler;
}

TNotifyEvent TFormReader::NotifyHandler(const PropertyEntry& p) const { return Method<TNotifyEvent>(p); }
TMouseMoveEvent TFormReader::MouseMoveHandler(const PropertyEntry& p) const { return Method<TMouseMoveEvent>(p); }
TCloseEvent TFormReader::CloseHandler(const PropertyEntry& p) const { return Method<TCloseEvent>(p); }

void TFormReader::Fail(const PropertyEntry& p, const std::string& reason) const {
  throw DescriptionError(p.line, p.name, reason);
}
