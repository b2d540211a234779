/*
 * Names the kind of a Value by using the variant's index into a table ordered like its
 * alternatives.
 */
#include "component/Value.h"

namespace component {

const char* KindName(const Value& value) {
  static const char* const kNames[] = {"an integer", "a float",      "a string",   "an identifier",
                                       "a set",      "a string list", "binary data"};
  static_assert(std::variant_size_v<Value> == sizeof kNames / sizeof kNames[0]);
  return kNames[value.index()];
}

}  // namespace component
