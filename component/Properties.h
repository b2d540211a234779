#pragma once
// Published properties: the per-class tables through which the streaming
// stores and loads components (see Streaming.h).
//
// A class describes itself once, in a ClassInfo: the class name used in
// stored descriptions, the ClassInfo of its parent (whose properties come
// first), its own published properties in declaration order, and how to
// create an instance with an owner. Each property is a PropertyInfo: a name,
// a getter and a setter into the component (the setter is the one a program
// calls, with all its checks and side effects), and a declared default or
// none. A property whose value equals its declared default is not stored; one
// without a declared default is always stored; a `stored` predicate, where
// set, decides instead.
//
// MakeProperty builds a PropertyInfo from member functions and a Codec, which
// converts between the property's C++ type and a stored Value:
//
//   const component::ClassInfo& TTimerClass() {
//     using namespace component;
//     static const ClassInfo info = MakeClassInfo<TTimer>("TTimer", nullptr, {
//         MakeProperty<TTimer>("Enabled", &TTimer::Enabled, &TTimer::SetEnabled, BooleanCodec<bool>(), true),
//         MakeProperty<TTimer>("Interval", &TTimer::Interval, &TTimer::SetInterval, IntegerCodec<int32_t>(), 1000),
//         MakeProperty<TTimer>("OnTimer", &TTimer::OnTimer, &TTimer::SetOnTimer,
//                              MethodCodec<TNotifyEvent>(), BoundMethod<TNotifyEvent>{}),
//     });
//     return info;
//   }
//   component::Classes().Register(TTimerClass());
//
// Codecs for the usual kinds, and the values they store:
//   IntegerCodec<T>     integer; a stored value outside T's range is refused
//   FloatCodec<T>       float (an integer is taken too); for float, a finite
//                       value beyond its range is refused
//   BooleanCodec<T>     true / false (T is bool or LongBool)
//   EnumCodec<E>        the ordinal's identifier (tgSine); an ordinal without
//                       a name is stored as an integer, and read back only if
//                       the codec allows unnamed ordinals
//   SetCodec<T>         [names of the bits set] for a bit mask T
//   StringCodec         "text"
//   IdentifierCodec     an identifier held as a string (handler names)
//   StringListCodec     ("one" "two") held as std::vector<std::string>
//   MethodCodec<F>      a handler name (Button5Click), held as a BoundMethod<F>
//                       and bound through the load's context (LoadContext.h)
// A codec refuses a stored value of the wrong kind or range by throwing
// PropertyValueError with the reason; the setter is then not called.
//
// Thread safety: the tables are built once and only read afterwards; the
// registry is meant to be filled at start-up.
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "component/Component.h"
#include "component/Filer.h"
#include "component/LoadContext.h"
#include "component/Value.h"

namespace component {

struct PropertyInfo {
  std::string name;
  std::function<Value(const TComponent&)> get;
  // Converts the stored value and hands it to the setter; throws
  // PropertyValueError (before the setter is called) when it does not fit.
  std::function<void(TComponent&, const Value&)> set;
  // The same conversion without calling the setter.
  std::function<void(const Value&)> check;
  std::optional<Value> defaultValue;  // none: always stored
  // The same two with the context of the load, which the streaming uses
  // when they are set (MakeProperty sets them for a BindingCodec).
  std::function<void(TComponent&, const Value&, const LoadContext&)> setIn;
  std::function<void(const Value&, const LoadContext&)> checkIn;
  // Whether the component stores the property, where that depends on more
  // than its value (a font is not stored while the parent's is used);
  // empty: when its value differs from the declared default.
  std::function<bool(const TComponent&)> stored;

  // True when the component's value is the declared default (compared as
  // stored values; floats bit for bit).
  bool IsDefault(const TComponent& component) const;
  // Whether storing the component writes the property (see stored).
  bool IsStored(const TComponent& component) const;
};

struct ClassInfo {
  std::string name;
  const ClassInfo* parent = nullptr;
  std::vector<PropertyInfo> properties;  // own published properties, declaration order
  std::type_index type = typeid(void);
  std::function<TComponent*(TComponent* owner)> create;  // empty: not creatable from a description

  // All published properties, the parent's first.
  std::vector<const PropertyInfo*> AllProperties() const;
  const PropertyInfo* FindProperty(std::string_view property) const;
};

// The process-wide table of classes that stored descriptions may name.
class ClassRegistry {
 public:
  // Keeps a reference: the ClassInfo must outlive the registry (a function
  // static does). Registering the same ClassInfo again is harmless; another
  // class under a name already taken throws std::logic_error.
  void Register(const ClassInfo& info);
  const ClassInfo* Find(std::string_view name) const;
  // The ClassInfo of the component's dynamic type, or nullptr.
  const ClassInfo* FindFor(const TComponent& component) const;

 private:
  std::unordered_map<std::string, const ClassInfo*> byName_;
  std::unordered_map<std::type_index, const ClassInfo*> byType_;
};
ClassRegistry& Classes();

// ---- Codecs -------------------------------------------------------------------

template <class T>
struct Codec {
  std::function<Value(const T&)> store;
  std::function<T(const Value&)> load;  // throws PropertyValueError
};

// A codec whose loading binds to what is being loaded, through the load's
// context (a handler name to a method).
template <class T>
struct BindingCodec {
  std::function<Value(const T&)> store;
  std::function<T(const Value&, const LoadContext&)> load;  // throws PropertyValueError
};

// Throws PropertyValueError "expected <what>, found <kind of value>".
[[noreturn]] void ThrowWrongKind(const char* expected, const Value& found);

template <class T>
Codec<T> IntegerCodec() {
  static_assert(std::is_integral_v<T> && (sizeof(T) < 8 || std::is_signed_v<T>));
  return {[](const T& v) { return Value(static_cast<int64_t>(v)); },
          [](const Value& v) {
            const auto* i = std::get_if<int64_t>(&v);
            if (i == nullptr) ThrowWrongKind("an integer", v);
            if (*i < static_cast<int64_t>(std::numeric_limits<T>::min()) ||
                *i > static_cast<int64_t>(std::numeric_limits<T>::max()))
              throw PropertyValueError("out of range: " + std::to_string(*i) + " is not within " +
                                       std::to_string(std::numeric_limits<T>::min()) + ".." +
                                       std::to_string(std::numeric_limits<T>::max()));
            return static_cast<T>(*i);
          }};
}

template <class T>
Codec<T> FloatCodec() {
  static_assert(std::is_floating_point_v<T>);
  return {[](const T& v) { return Value(static_cast<double>(v)); },
          [](const Value& v) {
            double d;
            if (const auto* f = std::get_if<double>(&v)) {
              d = *f;
            } else if (const auto* i = std::get_if<int64_t>(&v)) {
              d = static_cast<double>(*i);
            } else {
              ThrowWrongKind("a number", v);
            }
            if (d - d == 0 && (d > std::numeric_limits<T>::max() || d < std::numeric_limits<T>::lowest()))
              throw PropertyValueError("out of range for a " + std::to_string(8 * sizeof(T)) + "-bit float");
            return static_cast<T>(d);
          }};
}

template <class T>
Codec<T> BooleanCodec() {
  return {[](const T& v) { return Value(Identifier{static_cast<bool>(v) ? "true" : "false"}); },
          [](const Value& v) {
            const auto* id = std::get_if<Identifier>(&v);
            if (id == nullptr || (id->name != "true" && id->name != "false"))
              ThrowWrongKind("true or false", v);
            return T(id->name == "true");
          }};
}

// The identifier for each ordinal from 0 on, in order.
template <class E>
Codec<E> EnumCodec(std::vector<std::string> names, bool unnamedOrdinals = false) {
  using U = std::underlying_type_t<E>;
  return {[names](const E& v) {
            const auto ordinal = static_cast<size_t>(static_cast<U>(v));
            if (ordinal < names.size()) return Value(Identifier{names[ordinal]});
            return Value(static_cast<int64_t>(static_cast<U>(v)));
          },
          [names, unnamedOrdinals](const Value& v) {
            if (const auto* id = std::get_if<Identifier>(&v)) {
              for (size_t k = 0; k < names.size(); ++k)
                if (names[k] == id->name) return static_cast<E>(static_cast<U>(k));
            } else if (const auto* i = std::get_if<int64_t>(&v); i != nullptr && unnamedOrdinals) {
              if (*i >= 0 && *i <= static_cast<int64_t>(std::numeric_limits<U>::max()))
                return static_cast<E>(static_cast<U>(*i));
              throw PropertyValueError("ordinal out of range: " + std::to_string(*i));
            }
            std::string expected = "one of";
            for (const std::string& n : names) expected += " " + n;
            if (const auto* id = std::get_if<Identifier>(&v))
              throw PropertyValueError("unknown value " + id->name + " (expected " + expected + ")");
            ThrowWrongKind(expected.c_str(), v);
          }};
}

// A bit mask whose bit k is named names[k].
template <class T>
Codec<T> SetCodec(std::vector<std::string> names) {
  static_assert(std::is_integral_v<T> && std::is_unsigned_v<T>);
  return {[names](const T& v) {
            IdentifierSet set;
            for (size_t k = 0; k < names.size(); ++k)
              if ((v >> k) & 1u) set.push_back(names[k]);
            return Value(set);
          },
          [names](const Value& v) {
            const auto* set = std::get_if<IdentifierSet>(&v);
            if (set == nullptr) ThrowWrongKind("a set", v);
            T mask = 0;
            for (const std::string& item : *set) {
              size_t k = 0;
              while (k < names.size() && names[k] != item) ++k;
              if (k == names.size()) throw PropertyValueError("unknown set element " + item);
              mask = static_cast<T>(mask | (T{1} << k));
            }
            return mask;
          }};
}

Codec<std::string> StringCodec();
Codec<std::string> IdentifierCodec();
Codec<std::vector<std::string>> StringListCodec();

// The published method that a handler name names, of the handler type F.
template <class F>
BoundMethod<F> BindMethod(const Value& v, const LoadContext& context) {
  const auto* id = std::get_if<Identifier>(&v);
  if (id == nullptr) ThrowWrongKind("an identifier", v);
  const std::any* method = context.FindMethod(id->name);
  if (method == nullptr) throw PropertyValueError("method " + id->name + " not found");
  const F* handler = std::any_cast<F>(method);
  if (handler == nullptr) throw PropertyValueError("method " + id->name + " does not fit the event");
  return {id->name, *handler};
}

template <class F>
BindingCodec<BoundMethod<F>> MethodCodec() {
  return {[](const BoundMethod<F>& m) { return Value(Identifier{m.name}); }, &BindMethod<F>};
}

// ---- Builders -------------------------------------------------------------------

// getter: a member function (or callable) of const C&, returning something
// that converts to T; setter: a member function (or callable) of C& taking T.
template <class C, class T, class Getter, class Setter>
PropertyInfo MakeProperty(std::string name, Getter getter, Setter setter, Codec<T> codec,
                          std::type_identity_t<std::optional<T>> declaredDefault = std::nullopt) {
  PropertyInfo info;
  info.name = std::move(name);
  info.get = [getter, store = codec.store](const TComponent& c) {
    return store(static_cast<T>(std::invoke(getter, static_cast<const C&>(c))));
  };
  info.set = [setter, load = codec.load](TComponent& c, const Value& v) {
    std::invoke(setter, static_cast<C&>(c), load(v));
  };
  info.check = [load = codec.load](const Value& v) { load(v); };
  if (declaredDefault) info.defaultValue = codec.store(*declaredDefault);
  return info;
}

// The same for a value bound through the load's context; loaded without
// one, it binds to nothing.
template <class C, class T, class Getter, class Setter>
PropertyInfo MakeProperty(std::string name, Getter getter, Setter setter, BindingCodec<T> codec,
                          std::type_identity_t<std::optional<T>> declaredDefault = std::nullopt) {
  PropertyInfo info = MakeProperty<C, T>(
      std::move(name), getter, setter,
      Codec<T>{codec.store, [load = codec.load](const Value& v) { return load(v, NoLoadContext()); }},
      std::move(declaredDefault));
  info.setIn = [setter, load = codec.load](TComponent& c, const Value& v, const LoadContext& context) {
    std::invoke(setter, static_cast<C&>(c), load(v, context));
  };
  info.checkIn = [load = codec.load](const Value& v, const LoadContext& context) { load(v, context); };
  return info;
}

template <class C>
ClassInfo MakeClassInfo(std::string name, const ClassInfo* parent, std::vector<PropertyInfo> properties) {
  ClassInfo info;
  info.name = std::move(name);
  info.parent = parent;
  info.properties = std::move(properties);
  info.type = typeid(C);
  if constexpr (std::is_constructible_v<C, TComponent*>)
    info.create = [](TComponent* owner) -> TComponent* { return new C(owner); };
  return info;
}

}  // namespace component
