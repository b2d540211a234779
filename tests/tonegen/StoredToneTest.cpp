// StoredTone: a stored description read into plain values and applied to a
// new generator gives the generator that loading the description makes,
// and a description that loading refuses is refused with the same words.
// The cases include what the tool's own checks never let through (values
// the setters clamp, unchecked rows, the selected row edited before and
// after the table), since the reader stands for the load on its own.
#include <gtest/gtest.h>

#include <string>

#include "component/Streaming.h"
#include "tonegen/StoredTone.h"
#include "tonegen/ToneGen.h"
#include "tonegen/ToneGenClass.h"
#include "tonegen/ToneSettings.h"

using namespace component;

namespace {

// Row 0: 150 percent square at 1.0; row 2: 30 percent noise at 1.5; the
// rest the defaults.
const std::string kTable =
    "  AMArrayData = {07000000 96000000 01000000 0000803F 00000000 00000000 0000803F 1E000000\n"
    "    04000000 0000C03F 00000000 00000000 00000040 00000000 00000000 00002040\n"
    "    00000000 00000000 00004040 00000000 00000000 00006040 00000000 00000000 00008040}\n";

std::string Object(const std::string& body) { return "object Tone: TToneGen\n" + body + "end\n"; }

// What loading makes of the text: the generator's description (every
// field the settings are taken from), or the error.
struct Outcome {
  std::string stored;
  std::string error;
};

Outcome Loaded(const ObjectEntry& entry) {
  TToneGen g(nullptr);
  try {
    LoadComponent(g, entry);
  } catch (const DescriptionError& e) {
    return {{}, e.what()};
  }
  return {StoreToText(g), {}};
}

Outcome ReadAndApplied(const ObjectEntry& entry) {
  StoredTone tone;
  try {
    ReadStoredTone(entry, tone);
  } catch (const DescriptionError& e) {
    return {{}, e.what()};
  }
  TToneGen g(nullptr);
  Apply(tone, g);
  return {StoreToText(g), {}};
}

TEST(StoredToneTest, ReadsAsTheLoadFillsAGenerator) {
  RegisterToneGenClass();
  const std::string cases[] = {
      Object(""),
      Object("  Frequency = 880\n  Duration = 3000\n  Waveform = tgSquare\n  Stereo = true\n"),
      // The setters clamp what the class table lets through.
      Object("  Frequency = 5\n  Duration = -4\n  Attack = 101\n  Sustain = -1\n  LeftVolume = 300\n"),
      Object("  Resolution = tg8Bit\n  Quality = tgLoQ\n  Async = false\n  Loop = true\n  RightVolume = 20\n"),
      Object("  Waveform = 9\n  AMUseMultiplier = false\n  Left = 12\n  Top = -3\n  Hold = 7\n"
             "  Decay = 8\n  Release = 9\n"),
      // The selected row: edited through the selected fields, then replaced
      // by the table (which leaves the selected fields alone).
      Object("  AMLevel = tgAMLevel3\n  AMAmplitude = 40\n  AMWaveform = tgTriangle\n  AMFrequency = 2.5\n" + kTable),
      // The table is read after the published properties, whatever the
      // order: the selection sees the rows as they were before it.
      Object(kTable + "  AMLevel = tgAMLevel1\n"),
      Object("  AMLevel = tgAMLevel1\n  AMAmplitude = 250\n  AMFrequency = 1e30\n  AMWaveform = 7\n"),
      Object("  AMFrequency = nan\n  AMLevel = tgAMLevel8\n  AMAmplitude = 3\n"),
      Object("  AMArrayData = {02000000 05000000 02000000 00002040 00000000 00000000 0000003F "
             "14000000 03000000 00000040}\n"),
      Object("  AMArrayData = {09000000" + std::string(30, ' ') + std::string(240, '0') + "}\n"),
      Object("  AMArrayData = {FFFFFFFF}\n"),
      // Refused: the same words.
      Object("  AMArrayData = {07000000 0A000000}\n"),
      Object("  AMArrayData = {}\n"),
      Object("  AMArrayData = 5\n"),
      Object("  Left = \"a\"\n  AMArrayData = {07000000}\n"),
      Object("  AMArrayData = {07000000}\n  Left = \"a\"\n"),
      Object("  Top = 99999999999\n"),
      Object("  Frequency = \"x\"\n  Bogus = 1\n"),
      Object("  Bogus = 1\n  Frequency = \"x\"\n"),
      Object("  Frequency = 40000\n"),
      Object("  AMLevel = tgAMLevel9\n"),
      Object("  Stereo = 1\n"),
      Object("  AMFrequency = 1e39\n"),
      "object Tone: TButton\n  Frequency = 5\nend\n",
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text);
    const ObjectEntry entry = ParseDescription(text);
    const Outcome loaded = Loaded(entry), read = ReadAndApplied(entry);
    EXPECT_EQ(read.error, loaded.error);
    EXPECT_EQ(read.stored, loaded.stored);
  }
}

TEST(StoredToneTest, TheDefaultsAreANewGenerators) {
  RegisterToneGenClass();
  TToneGen fresh(nullptr), applied(nullptr);
  fresh.SetName("Tone");
  StoredTone tone;
  tone.name = "Tone";
  Apply(tone, applied);
  EXPECT_EQ(StoreToText(applied), StoreToText(fresh));
}

}  // namespace
