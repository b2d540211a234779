#pragma once
// What a load binds besides the stored values: the published methods that
// handler names name (OnClick = Button5Click), and the components it
// creates (a form sets its fields of those names).
//
// The streaming hands the context of a load to the codecs that ask for it
// (BindingCodec) and tells it of each component it creates. A load without
// a context of its own uses one that binds nothing.
#include <any>
#include <string>

#include "component/Component.h"
#include "component/Description.h"

namespace component {

class LoadContext {
 public:
  virtual ~LoadContext() = default;
  // The published method of that name, held as the std::function type of
  // the events it fits, or nullptr when there is none.
  virtual const std::any* FindMethod(const std::string& name) const;
  // A component the load has just created from the entry, before its
  // properties are applied. Throws DescriptionError to refuse it.
  virtual void Created(TComponent& component, const ObjectEntry& entry) const;
};

// The context that binds nothing: every handler name is refused.
const LoadContext& NoLoadContext();

// An event's handler with the name of the published method it is bound to.
// A handler set in code has no name, and an event without a name is not
// stored.
template <class F>
struct BoundMethod {
  std::string name;
  F handler;

  explicit operator bool() const { return static_cast<bool>(handler); }
  template <class... Args>
  void operator()(Args&&... args) const {
    handler(std::forward<Args>(args)...);
  }
};

}  // namespace component
