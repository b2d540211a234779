#pragma once
// The values a stored description holds for a property.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace component {

struct Identifier {
  std::string name;
  bool operator==(const Identifier&) const = default;
};
// Distinct types so that a set and a string list stay apart in a Value.
struct IdentifierSet : std::vector<std::string> {
  using std::vector<std::string>::vector;
};
struct StringList : std::vector<std::string> {
  using std::vector<std::string>::vector;
};
using Binary = std::vector<uint8_t>;

using Value = std::variant<int64_t, double, std::string, Identifier, IdentifierSet, StringList, Binary>;

// What kind of value it is, for messages: "an integer", "a string", ...
const char* KindName(const Value& value);

}  // namespace component
