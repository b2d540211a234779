/*
 * Answers what storing and loading ask about a component: which properties its class publishes,
 * which of them to write, and which ClassInfo belongs to a class name or a live object. Property
 * lookups follow the parent links between ClassInfo tables. The registry indexes the same pointers
 * by name and by type, so a class must be registered before either lookup finds it.
 */
#include "component/Properties.h"

#include <bit>
#include <stdexcept>

namespace component {

bool PropertyInfo::IsDefault(const TComponent& component) const {
  if (!defaultValue) return false;
  const Value value = get(component);
  const auto* d = std::get_if<double>(&value);
  const auto* e = std::get_if<double>(&*defaultValue);
  // Plain == would treat -0.0 as equal to 0.0 and a NaN as different from itself; comparing bits
  // stores the first and recognises the second as the default.
  if (d != nullptr && e != nullptr) return std::bit_cast<uint64_t>(*d) == std::bit_cast<uint64_t>(*e);
  return value == *defaultValue;
}

bool PropertyInfo::IsStored(const TComponent& component) const {
  return stored ? stored(component) : !IsDefault(component);
}

std::vector<const PropertyInfo*> ClassInfo::AllProperties() const {
  std::vector<const PropertyInfo*> all = parent != nullptr ? parent->AllProperties() : std::vector<const PropertyInfo*>{};
  for (const PropertyInfo& p : properties) all.push_back(&p);
  return all;
}

const PropertyInfo* ClassInfo::FindProperty(std::string_view property) const {
  // The class itself is searched before its parents, so a property it declares again hides the
  // inherited one.
  for (const ClassInfo* c = this; c != nullptr; c = c->parent)
    for (const PropertyInfo& p : c->properties)
      if (p.name == property) return &p;
  return nullptr;
}

void ClassRegistry::Register(const ClassInfo& info) {
  const auto [it, inserted] = byName_.emplace(info.name, &info);
  // Checked before byType_ is touched, so a refused class leaves both tables unchanged.
  if (!inserted && it->second != &info) throw std::logic_error("class " + info.name + " is registered twice");
  byType_[info.type] = &info;
}

const ClassInfo* ClassRegistry::Find(std::string_view name) const {
  const auto it = byName_.find(std::string(name));
  return it == byName_.end() ? nullptr : it->second;
}

const ClassInfo* ClassRegistry::FindFor(const TComponent& component) const {
  // Matches the exact dynamic type; an unregistered subclass gives nullptr, not its parent's
  // entry.
  const auto it = byType_.find(typeid(component));
  return it == byType_.end() ? nullptr : it->second;
}

ClassRegistry& Classes() {
  static ClassRegistry registry;
  return registry;
}

void ThrowWrongKind(const char* expected, const Value& found) {
  throw PropertyValueError(std::string("expected ") + expected + ", found " + KindName(found));
}

Codec<std::string> StringCodec() {
  return {[](const std::string& s) { return Value(s); },
          [](const Value& v) {
            const auto* s = std::get_if<std::string>(&v);
            if (s == nullptr) ThrowWrongKind("a string", v);
            return *s;
          }};
}

Codec<std::string> IdentifierCodec() {
  return {[](const std::string& s) { return Value(Identifier{s}); },
          [](const Value& v) {
            const auto* id = std::get_if<Identifier>(&v);
            if (id == nullptr) ThrowWrongKind("an identifier", v);
            return id->name;
          }};
}

Codec<std::vector<std::string>> StringListCodec() {
  return {[](const std::vector<std::string>& list) { return Value(StringList(list.begin(), list.end())); },
          [](const Value& v) {
            const auto* list = std::get_if<StringList>(&v);
            if (list == nullptr) ThrowWrongKind("a string list", v);
            return std::vector<std::string>(*list);
          }};
}

}  // namespace component
