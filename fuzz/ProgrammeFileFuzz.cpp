// Programme files (ReadProgramme): any text is either a programme whose
// steps the generator can play, which written out reads back the same, or
// an error that names a line of the text and says why in printable words.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/FuzzCheck.h"
#include "programme/Programme.h"

namespace {

bool Printable(std::string_view text) {
  return std::none_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 32 || c == 127; });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Programme programme;
  if (const auto error = ReadProgramme(text, programme)) {
    const auto lines = std::count(text.begin(), text.end(), '\n') + 1;
    FUZZ_CHECK(error->line >= 1 && error->line <= lines);
    FUZZ_CHECK(!error->reason.empty() && Printable(error->reason));
    FUZZ_CHECK(programme.title.empty() && programme.steps.empty());
    return 0;
  }
  FUZZ_CHECK(!programme.title.empty() && Printable(programme.title));
  FUZZ_CHECK(!programme.steps.empty() && programme.steps.size() <= kMaxProgrammeSteps);
  for (const ProgrammeStep& step : programme.steps) {
    FUZZ_CHECK(step.hertz >= TToneGen::kFrequencyRange.low && step.hertz <= TToneGen::kFrequencyRange.high);
    FUZZ_CHECK(std::stoi(step.frequency) == step.hertz);  // the whole part sounds
    FUZZ_CHECK(DialogText(step).ends_with(" Hz."));
    FUZZ_CHECK(step.milliseconds.has_value() == !step.minutes.empty());
    FUZZ_CHECK(!step.milliseconds ||
               (*step.milliseconds >= 0 && *step.milliseconds <= kMaxStepMinutes * kMillisecondsPerMinute));
  }
  Programme again;
  FUZZ_CHECK(!ReadProgramme(WriteProgramme(programme), again));
  FUZZ_CHECK(again.title == programme.title && again.steps == programme.steps);
  return 0;
}
