// The strict integer conversion that note numbers and the minutes field use:
// any bytes, any length. An accepted text must be what a plain reading of the
// rules gives, and a rejected one must leave the value alone.
#include <cstdint>
#include <string_view>

#include "component/TextToInt.h"
#include "fuzz/FuzzCheck.h"

namespace {

// The rules read the slow, obvious way: strip blanks, sign, prefix, then
// digits one by one with a wide accumulator that saturates.
bool Reference(std::string_view t, int64_t& out) {
  size_t i = 0;
  while (i < t.size() && t[i] == ' ') ++i;
  int sign = 1;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) sign = t[i++] == '-' ? -1 : 1;
  int base = 10;
  if (t.substr(i, 2) == "0x" || t.substr(i, 2) == "0X") base = 16, i += 2;
  else if (i < t.size() && (t[i] == '$' || t[i] == 'x' || t[i] == 'X')) base = 16, i += 1;
  if (i == t.size()) return false;
  int64_t magnitude = 0;
  for (; i < t.size(); ++i) {
    const char c = t[i];
    int d = -1;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    if (d < 0) return false;
    magnitude = magnitude > (int64_t{1} << 40) ? magnitude : magnitude * base + d;
  }
  out = sign * magnitude;
  return out >= INT32_MIN && out <= INT32_MAX;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  int64_t expected = 0;
  const bool valid = Reference(text, expected);

  int32_t value = 0x5A5A5A5A;
  const bool accepted = TryTextToInt(text, value);
  FUZZ_CHECK(accepted == valid);
  FUZZ_CHECK(accepted ? value == expected : value == 0x5A5A5A5A);
  return 0;
}
