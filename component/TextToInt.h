#pragma once
// Strict conversion of text to a signed 32-bit integer, as the run-time
// library of the component layer does it. Used by the note names ("N60") and
// by the minutes field of the main window.
//
// The text is accepted when, in this order, it holds:
//   - any number of blanks, spaces (code 32) only;
//   - an optional sign, "+" or "-";
//   - either decimal digits 0-9, or hexadecimal digits 0-9, A-F, a-f after
//     one of the prefixes "$", "x", "X", "0x", "0X";
// with at least one digit and nothing after the digits, not even a blank.
// The digits give the magnitude in both bases and the sign applies to it;
// the result must lie in -2147483648..2147483647 ("$7FFFFFFF" and
// "-$80000000" are accepted, "$80000000" and "$FFFFFFFF" are not).
// Leading zeros are allowed in any number.
//
// Any other text, the empty one included, is rejected: the result is false
// and value is left as it was. Texts of any length and any bytes are safe:
// nothing is allocated, nothing overflows, nothing throws.
#include <cstdint>
#include <string_view>

bool TryTextToInt(std::string_view text, int32_t& value) noexcept;
