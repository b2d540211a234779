// Note names from outside: NoteToFrequency with any carried octave, and
// SetAMNote with any row ordinal, including those past the table.
//
// Input: 4 bytes of carried octave (little-endian, any 32-bit value), 1 byte
// of row ordinal, then the note text.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz/FuzzCheck.h"
#include "tonegen/ToneGen.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5) return 0;
  int32_t octave = 0;
  std::memcpy(&octave, data, 4);
  const auto row = static_cast<TTGAMLevel>(data[4]);
  const std::string_view text(reinterpret_cast<const char*>(data + 5), size - 5);

  int32_t carried = octave;
  const int32_t hz = NoteToFrequency(text, carried);
  constexpr TToneGen::Range kTone = TToneGen::kFrequencyRange;  // a note is a frequency the tone takes
  FUZZ_CHECK(hz == 0 || (hz >= kTone.low && hz <= kTone.high));

  // A rejected note leaves the row as it was; a row past the table is refused.
  TToneGen generator(nullptr);
  const bool inTable = data[4] < kPartialRows;
  const float before = inTable ? generator.AMFrequencies(data[4]) : 0.0f;
  const float ratio = generator.SetAMNote(row, std::string(text));
  if (!inTable) FUZZ_CHECK(ratio == 0.0f);
  if (inTable && ratio == 0.0f) {
    const float after = generator.AMFrequencies(data[4]);
    FUZZ_CHECK(std::memcmp(&before, &after, sizeof after) == 0);
  }
  return 0;
}
