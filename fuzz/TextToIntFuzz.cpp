// The strict integer conversions of text: the component layer's, which note
// numbers use, and the run-time library's StrToInt, which reads the main
// window's minutes field. Any bytes, any length: an accepted text must be
// what a plain reading of the rules gives, a rejected one must leave the
// value alone, and StrToInt must reject with the exact conversion message.
#include <cstdint>
#include <string>
#include <string_view>

#include "component/TextToInt.h"
#include "fuzz/FuzzCheck.h"
#include "gui/SysUtils.h"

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

  const std::string minutes(text);
  int32_t fieldValue = 0x5A5A5A5A;
  FUZZ_CHECK(TryStrToInt(minutes, fieldValue) == valid);
  FUZZ_CHECK(valid ? fieldValue == expected : fieldValue == 0x5A5A5A5A);
  try {
    FUZZ_CHECK(StrToInt(minutes) == expected && valid);
  } catch (const EConvertError& e) {
    // what() is a C string: a text with a NUL byte in it shows up to there.
    const std::string message = "'" + minutes + "' is not a valid integer value";
    FUZZ_CHECK(!valid && std::string(e.what()) == message.c_str());
  }
  return 0;
}
