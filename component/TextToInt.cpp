// Strict text-to-integer conversion; the rules are in TextToInt.h.
#include "component/TextToInt.h"

namespace {

// The digit's value in the given base, or -1 when c is no such digit.
int DigitValue(char c, int base) {
  int v = -1;
  if (c >= '0' && c <= '9') v = c - '0';
  else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
  else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
  return v < base ? v : -1;
}

// Length of the hexadecimal prefix at the start of t, or 0 when there is none.
size_t HexPrefixLength(std::string_view t) {
  if (t.empty()) return 0;
  if (t[0] == '$' || t[0] == 'x' || t[0] == 'X') return 1;
  if (t.size() >= 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) return 2;
  return 0;
}

}  // namespace

bool TryTextToInt(std::string_view text, int32_t& value) noexcept {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const size_t prefix = HexPrefixLength(text.substr(i));
  const int base = prefix > 0 ? 16 : 10;
  i += prefix;
  if (i == text.size()) return false;  // no digit at all

  // The magnitude stops growing once it is past any 32-bit value, so a
  // string of digits of any length cannot overflow the accumulator.
  constexpr uint64_t kLimit = uint64_t{1} << 31;  // magnitude of INT32_MIN
  uint64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    const int digit = DigitValue(text[i], base);
    if (digit < 0) return false;
    if (magnitude <= kLimit) magnitude = magnitude * base + static_cast<uint64_t>(digit);
  }
  if (magnitude > (negative ? kLimit : kLimit - 1)) return false;
  value = negative ? static_cast<int32_t>(-static_cast<int64_t>(magnitude)) : static_cast<int32_t>(magnitude);
  return true;
}
