#pragma once
// UTF-8 as every reader of text here takes it: stored descriptions, the
// messages that show a value, presets and programme files.
#include <cstddef>
#include <string_view>

namespace component {

// Length of the well-formed UTF-8 sequence at s[0..] (1 for ASCII), or 0 if
// there is none (stray continuation byte, overlong form, surrogate, beyond
// U+10FFFF, cut, or s empty).
size_t Utf8SequenceLength(std::string_view s);

// Whether a well-formed sequence is a C0 or C1 control character or DEL.
bool IsControlCharacter(std::string_view sequence);

}  // namespace component
