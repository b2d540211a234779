// The main window's minutes field as each step of a run reads it
// (MinutesFromText): any text is either a whole number of minutes from 0 to
// the longest step whose period in milliseconds still fits the timer, or the
// conversion error with its message; never a number whose period overflows.
#include <cstdint>
#include <string>
#include <string_view>

#include "app/Unit1.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/IntegerText.h"
#include "gui/SysUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  int64_t expected = 0;
  const bool valid = ReferenceTextToInt(text, expected) && expected >= 0 && expected <= kMaxMinutes;
  try {
    const int minutes = MinutesFromText(text);
    FUZZ_CHECK(valid && minutes == expected);
    FUZZ_CHECK(int64_t{minutes} * 60000 <= INT32_MAX);  // the timer's period
  } catch (const EConvertError& e) {
    FUZZ_CHECK(!valid);
    // what() is a C string: a text with a NUL byte in it shows up to there.
    const std::string quoted = "'" + text + "' is not a valid";
    FUZZ_CHECK(std::string(e.what()).rfind(quoted.c_str(), 0) == 0);
  }
  return 0;
}
