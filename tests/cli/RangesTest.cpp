// The options and the preset reader take the same values: each edge of a
// range, given as an option and as a stored property, is taken by both or
// refused by both, and what both take renders the same image.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "component/Streaming.h"
#include "tests/cli/ToolProcess.h"
#include "tonegen/ToneGen.h"
#include "tonegen/ToneGenClass.h"

namespace {

namespace fs = std::filesystem;

// Builds each edge value twice, as a command line option and as preset text, and renders both
// through the tool. Plain properties are written out as text by hand, while partial rows are
// stored by a real component. One loop then demands the same verdict of both ways: two equal
// images, or status 2 twice and no file. A new limit is covered by adding a row on each side of
// it.
std::string Property(const std::string& line) { return "object G: TToneGen\n  " + line + "\nend\n"; }

// A preset whose partial row 0 holds the values, unchecked, as the
// component stores them.
std::string Row0(int16_t amplitude, TTGWave wave, float frequency) {
  // Runs again for every partial row in the table, so registering the class must bear being
  // repeated.
  RegisterToneGenClass();
  TToneGen g(nullptr);
  g.SetName("G");
  // tgAMLevel1 is the row that --partial calls 0, so both ways set the same partial.
  g.SetAMParameter(tgAMLevel1, amplitude, frequency, wave);
  return component::StoreToText(g);
}

// The option and the preset must carry the same value, or the comparison of the images means
// nothing.
struct Edge {
  const char* name;
  std::vector<std::string> option;
  std::string preset;
  bool taken;
};

TEST(RangesTest, OptionsAndPresetsTakeTheSameValues) {
  // Rows mostly come in pairs around a limit, such as 20000 taken and 20001 refused. 20000.5 and
  // -0.5 have exact float values, so storing them as a float does not round them back into the
  // range. NaN compares false with every number, so a check written as "below the lowest or above
  // the highest" would let it through.
  const Edge edges[] = {
      {"frequency below", {"--frequency", "19"}, Property("Frequency = 19"), false},
      {"frequency lowest", {"--frequency", "20"}, Property("Frequency = 20"), true},
      {"frequency highest", {"--frequency", "20000"}, Property("Frequency = 20000"), true},
      {"frequency above", {"--frequency", "20001"}, Property("Frequency = 20001"), false},
      {"duration below", {"--duration", "9"}, Property("Duration = 9"), false},
      {"duration highest", {"--duration", "32767"}, Property("Duration = 32767"), true},
      {"duration above", {"--duration", "32768"}, Property("Duration = 32768"), false},
      {"waveform last", {"--waveform", "4"}, Property("Waveform = 4"), true},
      {"waveform past", {"--waveform", "5"}, Property("Waveform = 5"), false},
      {"sustain below", {"--sustain", "-1"}, Property("Sustain = -1"), false},
      {"sustain lowest", {"--sustain", "0"}, Property("Sustain = 0"), true},
      {"attack highest", {"--attack", "100"}, Property("Attack = 100"), true},
      {"attack above", {"--attack", "101"}, Property("Attack = 101"), false},
      {"partial amplitude highest", {"--partial", "0:100:sine:2"}, Row0(100, tgSine, 2), true},
      {"partial amplitude above", {"--partial", "0:101:sine:2"}, Row0(101, tgSine, 2), false},
      {"partial amplitude negative", {"--partial", "0:-1:sine:2"}, Row0(-1, tgSine, 2), false},
      {"partial waveform past", {"--partial", "0:10:5:2"}, Row0(10, static_cast<TTGWave>(5), 2), false},
      {"partial frequency highest", {"--partial", "0:10:square:20000"}, Row0(10, tgSquare, 20000), true},
      {"partial frequency above", {"--partial", "0:10:square:20000.5"}, Row0(10, tgSquare, 20000.5f), false},
      {"partial frequency negative", {"--partial", "0:10:square:-0.5"}, Row0(10, tgSquare, -0.5f), false},
      {"partial frequency nan", {"--partial", "0:10:square:nan"}, Row0(10, tgSquare, std::nanf("")), false},
  };
  const fs::path dir = tooltest::MakeScratchFolder();
  ASSERT_FALSE(dir.empty());
  const fs::path preset = dir / "preset.txt", byOption = dir / "option.wav", byPreset = dir / "preset.wav";
  for (const Edge& e : edges) {
    SCOPED_TRACE(e.name);
    // Images of the edge before must go first, or a refused edge would find an old file and a
    // taken one might compare old images.
    fs::remove(byOption);
    fs::remove(byPreset);
    tooltest::WriteText(preset, e.preset);
    // The envelope's settings shape only an enveloped tone.
    std::vector<std::string> args{"render", "-o", byOption.string(), "--envelope"};
    args.insert(args.end(), e.option.begin(), e.option.end());
    const tooltest::Result option = tooltest::Run(dir, args);
    const tooltest::Result stored =
        tooltest::Run(dir, {"render", "-o", byPreset.string(), "--envelope", "--load", preset.string()});
    EXPECT_EQ(option.status, e.taken ? 0 : 2) << option.err;
    EXPECT_EQ(stored.status, e.taken ? 0 : 2) << stored.err;
    // Compared inside EXPECT_TRUE so that a failure does not print two whole WAV images.
    if (e.taken) {
      EXPECT_TRUE(tooltest::ReadText(byOption) == tooltest::ReadText(byPreset)) << "the two images differ";
    } else {
      // A refusal has to come before the output file is created, whichever way the value was
      // given.
      EXPECT_FALSE(fs::exists(byOption) || fs::exists(byPreset));
    }
  }
  // The checks in the loop are all EXPECT, so a failed edge still lets the others run and the
  // folder be removed.
  fs::remove_all(dir);
}

}  // namespace
