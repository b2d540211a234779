#pragma once
// Storing components as stored descriptions and loading them back.
//
// Storing writes, for the component and then for each component it owns (in
// creation order, nested inside it):
//   1. its published properties (Properties.h), in declaration order, the
//      parent class's first: those whose value differs from the declared
//      default, and those without a declared default always;
//   2. the properties it declares in DefineProperties, in the order it
//      declares them (Left and Top from the base, then the class's own),
//      each when its has-data flag is set.
//
// Loading fills a component from an ObjectEntry:
//   1. the component enters the loading state and takes the stored name;
//   2. every stored property is checked first: a name that is neither
//      published nor declared, or a value of the wrong kind or range, fails
//      before any setter runs;
//   3. the published properties are applied through their setters, in the
//      stored order; then the declared ones through their readers, in the
//      stored order (so binary data always lands after the published values);
//   4. nested objects fill the owned component of that name, or create one of
//      the stored class owned by this component, the same way;
//   5. when the whole tree is read, each component leaves the loading state
//      (EndLoading, so Loaded runs), in the order they were loaded.
// A load may carry a context (LoadContext.h): handler names bind to the
// methods it publishes, and it hears of each component the load creates. A
// class whose create gives no component (a control asked for outside a
// form) is a read error.
// Every failure is a DescriptionError naming the line, the property (if any)
// and the reason. Components created by a failed load are destroyed; those
// that existed before keep what was applied up to the error (a binary reader
// may have stored part of its data) and leave the loading state.
#include <functional>
#include <string>
#include <string_view>

#include "component/Component.h"
#include "component/Description.h"
#include "component/LoadContext.h"
#include "component/Properties.h"

namespace component {

// The description of the component and the components it owns. Throws
// std::invalid_argument when a class is not registered or a name cannot be
// stored.
ObjectEntry StoreComponent(const TComponent& component, const ClassRegistry& classes = Classes());
// Fills an existing component; the entry's class must be the component's.
void LoadComponent(TComponent& component, const ObjectEntry& entry, const ClassRegistry& classes = Classes());
// Creates a component of the stored class, owned by owner, and fills it.
TComponent* CreateComponent(const ObjectEntry& entry, TComponent* owner, const ClassRegistry& classes = Classes());

// The same with the context of the load.
void LoadComponent(TComponent& component, const ObjectEntry& entry, const LoadContext& context,
                   const ClassRegistry& classes = Classes());

// For a component whose stored class is not the registry's name for it (a
// form is stored under its own class name, its properties are those of the
// form class): info gives the published properties; the entry's class name
// is not compared; storing names info's class.
void LoadComponentAs(TComponent& component, const ClassInfo& info, const ObjectEntry& entry,
                     const LoadContext& context, const ClassRegistry& classes = Classes());
ObjectEntry StoreComponentAs(const TComponent& component, const ClassInfo& info,
                             const ClassRegistry& classes = Classes());

// The same through the text form (Description.h).
std::string StoreToText(const TComponent& component, const ClassRegistry& classes = Classes());
void LoadFromText(TComponent& component, std::string_view text, const ClassRegistry& classes = Classes());

// Runs check for one stored property, turning the reasons a value is
// refused (PropertyValueError, EReadError) into a DescriptionError that names
// the line and the property, as a load reports them.
void ForStoredProperty(const PropertyEntry& p, const std::function<void()>& check);

}  // namespace component
