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
#include "fuzz/IntegerText.h"
#include "gui/SysUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  int64_t expected = 0;
  const bool valid = ReferenceTextToInt(text, expected);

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
