// ToneSettings: the defaults of the value are a new generator's, Apply goes
// through the setters, and a generator's settings applied to a new one build
// the same image, plain and enveloped.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "tests/tonegen/ImageSamples.h"
#include "tonegen/ToneGen.h"
#include "tonegen/ToneSettings.h"

namespace {

// EXPECT_TRUE does not end the test, so Image still runs after a failed build.
std::vector<uint8_t> Built(TToneGen& g, bool envelope) {
  EXPECT_TRUE(envelope ? g.PrepareADSR() : g.Prepare());
  return Image(g);
}

TEST(ToneSettingsTest, TheDefaultsAreANewGeneratorsSettings) {
  const TToneGen g(nullptr);
  EXPECT_TRUE(SettingsOf(g) == ToneSettings{});
  // A literal pins the eighth row, since the comparison above would still pass if both sides
  // changed together.
  EXPECT_EQ(ToneSettings{}.partials[7].frequency, 4.0f);
}

TEST(ToneSettingsTest, ApplyClampsThroughTheSettersAndLeavesTheRowsUnchecked) {
  TToneGen g(nullptr);
  // Frequency and duration lie below their ranges and sustain one above, so both ends of clamping
  // are met; fields not named keep their defaults.
  ToneSettings s{.frequency = 5, .duration = -3, .sustain = 101};
  s.partials[2] = {150, -1.5f, static_cast<TTGWave>(9)};
  Apply(s, g);
  EXPECT_EQ(g.Frequency(), TToneGen::kFrequencyRange.low);
  EXPECT_EQ(g.Duration(), TToneGen::kDurationRange.low);
  EXPECT_EQ(g.Sustain(), TToneGen::kPercentRange.high);
  EXPECT_EQ(g.AMAmplitudes(2), 150);
  EXPECT_EQ(g.AMFrequencies(2), -1.5f);
  EXPECT_EQ(g.AMWaveforms(2), 9);
}

TEST(ToneSettingsTest, AGeneratorsSettingsBuildItsImageInAnother) {
  const std::pair<const char*, std::function<void(TToneGen&)>> edits[] = {
      {"defaults", [](TToneGen&) {}},
      {"format and envelope",
       [](TToneGen& g) {
         g.SetFrequency(1234);
         g.SetDuration(37);
         g.SetWaveform(tgTriangle);
         g.SetResolution(tg8Bit);
         g.SetQuality(tgLoQ);
         g.SetStereo(true);
         // Attack 0 skips that phase; 0 + 60 + 7 + 25 = 92 needs no rescaling and leaves the
         // sustain 8 percent of the data.
         g.SetAttack(0);
         g.SetHold(60);
         g.SetDecay(7);
         g.SetSustain(33);
         g.SetRelease(25);
       }},
      {"partials through the selected row and note names",
       [](TToneGen& g) {
         g.SetNote("O5D#");
         // Selects the row that the next two setters write to.
         g.SetAMLevel(tgAMLevel3);
         g.SetAMAmplitude(40);
         g.SetAMWaveform(tgSquare);
         g.SetAMNote(tgAMLevel6, "C");
         // Passes back the frequency SetAMNote just gave this row (index 5), so only amplitude and
         // waveform change.
         g.SetAMParameter(tgAMLevel6, 25, g.AMFrequencies(5), tgSawtooth);
       }},
      {"partials in Hz",
       [](TToneGen& g) {
         // Comes first so that the frequencies below count as Hz, not multipliers.
         g.SetAMUseMultiplier(false);
         g.SetAMParameter(tgAMLevel1, 30, 330.75f, tgNoise);
         g.SetAMParameter(tgAMLevel8, 20, 19999.0f, tgSine);
       }},
  };
  for (const auto& [name, edit] : edits) {
    SCOPED_TRACE(name);
    for (const bool envelope : {false, true}) {
      // A new pair for each mode keeps the plain build's image and stale flags out of the
      // enveloped one.
      TToneGen edited(nullptr), applied(nullptr);
      edit(edited);
      Apply(SettingsOf(edited), applied);
      // Compared before building, so a setting lost in the transfer shows up apart from a
      // difference in the images.
      EXPECT_TRUE(SettingsOf(applied) == SettingsOf(edited));
      EXPECT_TRUE(Built(applied, envelope) == Built(edited, envelope)) << (envelope ? "enveloped" : "plain");
    }
  }
}

}  // namespace
