#pragma once
// The lexical rules that the description reader and writer share: names,
// well-formed UTF-8, the nesting limit.
#include <cstddef>
#include <string_view>

#include "component/Utf8.h"

namespace component::syntax {

inline bool IsNameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
inline bool IsNameChar(char c) { return IsNameStart(c) || (c >= '0' && c <= '9'); }

using component::Utf8SequenceLength;  // Utf8.h

// A name: identifier segments joined by dots (Font.Height); dots only when
// the caller allows them.
bool IsValidName(std::string_view s, bool dotted);

constexpr int kMaxDepth = 64;

}  // namespace component::syntax
