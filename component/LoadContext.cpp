/*
 * The base context finds no method and accepts every component; NoLoadContext shares one such
 * instance.
 */
#include "component/LoadContext.h"

namespace component {

const std::any* LoadContext::FindMethod(const std::string&) const { return nullptr; }

void LoadContext::Created(TComponent&, const ObjectEntry&) const {}

const LoadContext& NoLoadContext() {
  static const LoadContext none;
  return none;
}

}  // namespace component
