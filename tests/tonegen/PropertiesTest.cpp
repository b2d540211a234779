// Defaults, clamping setters, the design-time range message and the stale
// flags each write raises.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/dialogs.h"
#include "tests/tonegen/ToneGenTestAccess.h"
#include "tonegen/ToneGen.h"

namespace {

using platform::testing::RecordingDialogs;

// Puts a recording dialog backend in place around each test. The backend is handed over as a
// pointer to the fixture's own member, so TearDown has to withdraw it before dialogs is destroyed,
// or the platform layer would keep a dangling pointer.
class PropertiesTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::SetDialogBackend(&dialogs); }
  void TearDown() override { platform::SetDialogBackend(nullptr); }
  RecordingDialogs dialogs;
};

TEST_F(PropertiesTest, NewComponentHasItsDefaults) {
  TToneGen g(nullptr);
  EXPECT_EQ(g.Frequency(), 440);
  EXPECT_EQ(g.Duration(), 100);
  EXPECT_EQ(g.Waveform(), tgSine);
  EXPECT_EQ(g.Attack(), 10);
  EXPECT_EQ(g.Hold(), 5);
  EXPECT_EQ(g.Decay(), 20);
  EXPECT_EQ(g.Sustain(), 50);
  EXPECT_EQ(g.Release(), 30);
  EXPECT_EQ(g.Async().Bits(), -1);  // true is all bits set
  EXPECT_EQ(g.Loop().Bits(), 0);
  EXPECT_EQ(g.Resolution(), tg16Bit);
  EXPECT_EQ(g.Quality(), tgHiQ);
  EXPECT_EQ(g.LeftVolume(), 100);
  EXPECT_EQ(g.RightVolume(), 100);
  EXPECT_FALSE(g.Stereo());
  EXPECT_EQ(g.AMUseMultiplier().Bits(), -1);
  EXPECT_EQ(g.NoteOctave(), 4);
  EXPECT_EQ(g.AMLevel(), tgAMLevel1);
  EXPECT_EQ(g.DeviceId(), 0u);
  EXPECT_TRUE(g.WaveStale());
  EXPECT_TRUE(g.EnvelopeStale());
  EXPECT_TRUE(g.PlainStale());
  EXPECT_TRUE(g.PlaybackIdle());
  EXPECT_EQ(g.GetDataBuffer(), nullptr);
  EXPECT_EQ(g.DataBufferSize(), 0);
  for (int row = 0; row < kPartialRows; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(g.AMAmplitudes(row), 0);
    EXPECT_EQ(g.AMWaveforms(row), tgSine);
    // Row 0 starts at 0.5, row 1 at 1.0, row 7 at 4.0. Multiples of one half are exact in a float,
    // so plain equality is enough here.
    EXPECT_EQ(g.AMFrequencies(row), (row + 1) / 2.0f);
    EXPECT_EQ(g.AMOctaves(row), 4);
  }
  // With tgAMLevel1 selected the single-value properties agree with row 0 on a new component. They
  // are not the same storage, though: a loaded description can leave AMAmplitude at 100 beside a
  // row 0 of 5.
  EXPECT_EQ(g.AMAmplitude(), g.AMAmplitudes(0));
  EXPECT_EQ(g.AMWaveform(), g.AMWaveforms(0));
  EXPECT_EQ(g.AMFrequency(), g.AMFrequencies(0));
}

// One setter and getter pair plus a value to push through it. The member pointers let a single
// test body serve all the int16_t properties in the table.
struct ClampCase {
  const char* name;
  void (TToneGen::*set)(int16_t);
  int16_t (TToneGen::*get)() const;
  int16_t written;
  int16_t stored;
  const char* message;  // shown in the designing state, or nullptr
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in failure output
// instead of the raw bytes of the struct.
void PrintTo(const ClampCase& c, std::ostream* os) { *os << c.name; }

// The edge rows pin both limits as inclusive: 20 and 20000 are stored unchanged and raise no
// message. Duration has no row above its range because its upper limit, 32767, is already the
// largest int16_t.
const ClampCase kClampCases[] = {
    {"FrequencyBelow", &TToneGen::SetFrequency, &TToneGen::Frequency, 10, 20, "Value must be between 20 and 20000"},
    {"FrequencyAbove", &TToneGen::SetFrequency, &TToneGen::Frequency, 30000, 20000, "Value must be between 20 and 20000"},
    {"FrequencyNegative", &TToneGen::SetFrequency, &TToneGen::Frequency, -32768, 20, "Value must be between 20 and 20000"},
    {"FrequencyLowEdge", &TToneGen::SetFrequency, &TToneGen::Frequency, 20, 20, nullptr},
    {"FrequencyHighEdge", &TToneGen::SetFrequency, &TToneGen::Frequency, 20000, 20000, nullptr},
    {"DurationBelow", &TToneGen::SetDuration, &TToneGen::Duration, 5, 10, "Value must be between 10 and 32767"},
    {"DurationTop", &TToneGen::SetDuration, &TToneGen::Duration, 32767, 32767, nullptr},
    {"LeftVolumeAbove", &TToneGen::SetLeftVolume, &TToneGen::LeftVolume, 150, 100, "Value must be between 0 and 100"},
    {"LeftVolumeBelow", &TToneGen::SetLeftVolume, &TToneGen::LeftVolume, -5, 0, "Value must be between 0 and 100"},
    {"RightVolumeAbove", &TToneGen::SetRightVolume, &TToneGen::RightVolume, 101, 100, "Value must be between 0 and 100"},
    {"AttackAbove", &TToneGen::SetAttack, &TToneGen::Attack, 200, 100, "Value must be between 0 and 100"},
    {"HoldBelow", &TToneGen::SetHold, &TToneGen::Hold, -1, 0, "Value must be between 0 and 100"},
    {"DecayInRange", &TToneGen::SetDecay, &TToneGen::Decay, 0, 0, nullptr},
    {"SustainInRange", &TToneGen::SetSustain, &TToneGen::Sustain, 100, 100, nullptr},
    {"ReleaseAbove", &TToneGen::SetRelease, &TToneGen::Release, 1000, 100, "Value must be between 0 and 100"},
};

class ClampTest : public PropertiesTest, public ::testing::WithParamInterface<ClampCase> {};

// The running generator goes first because both share one list of boxes: it must still be empty
// when the designing one makes its write. The stored value has to be the same in both states.
TEST_P(ClampTest, StoresTheClampedValueAndShowsTheRangeOnlyWhenDesigning) {
  const ClampCase& c = GetParam();
  TToneGen running(nullptr);
  (running.*c.set)(c.written);
  EXPECT_EQ((running.*c.get)(), c.stored);
  EXPECT_TRUE(dialogs.boxes.empty()) << "no box outside the designing state";

  TToneGen designed(nullptr);
  designed.SetDesigning(true);
  (designed.*c.set)(c.written);
  EXPECT_EQ((designed.*c.get)(), c.stored);
  if (c.message == nullptr) {
    EXPECT_TRUE(dialogs.boxes.empty());
    return;
  }
  // Fatal on purpose, since the next line indexes the first box. Exactly one box also shows that a
  // single write does not report twice.
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  const auto& box = dialogs.boxes[0];
  EXPECT_EQ(box.text, c.message);
  EXPECT_EQ(box.caption, "Error");
  EXPECT_EQ(box.type, MB_ICONERROR | MB_OK);
  EXPECT_EQ(box.owner, nullptr);
}

// The case name becomes part of the test name, so new rows need a unique name made of letters and
// digits, without spaces.
INSTANTIATE_TEST_SUITE_P(Setters, ClampTest, ::testing::ValuesIn(kClampCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The arguments are low limit, high limit, value. Compared as unsigned, -100 would be 65436 and 5
// would fall below it and come back as -100; the signed comparison returns the upper limit, -10.
TEST_F(PropertiesTest, CheckRangeComparesSigned16BitValues) {
  TToneGen g(nullptr);
  EXPECT_EQ(ToneGenTestAccess::CheckRange(g, -100, -10, -50), -50);
  EXPECT_EQ(ToneGenTestAccess::CheckRange(g, -100, -10, 5), -10);
  EXPECT_EQ(ToneGenTestAccess::CheckRange(g, -100, -10, -32768), -100);
}

// The write is a std::function because the setters take different argument types and some writes,
// such as ResetAM, take none.
struct FlagCase {
  const char* name;
  std::function<void(TToneGen&)> write;
  bool wave, envelope, plain;  // the flags after the write, starting from all false
};

void PrintTo(const FlagCase& c, std::ostream* os) { *os << c.name; }

// Every write raises its flag, also when the value equals the old one.
const FlagCase kFlagCases[] = {
    {"Frequency", [](TToneGen& g) { g.SetFrequency(440); }, true, false, false},
    {"Duration", [](TToneGen& g) { g.SetDuration(100); }, true, false, false},
    {"Waveform", [](TToneGen& g) { g.SetWaveform(tgSine); }, true, false, false},
    {"Resolution", [](TToneGen& g) { g.SetResolution(tg16Bit); }, true, false, false},
    {"Quality", [](TToneGen& g) { g.SetQuality(tgHiQ); }, true, false, false},
    {"Stereo", [](TToneGen& g) { g.SetStereo(false); }, true, false, false},
    {"AMUseMultiplier", [](TToneGen& g) { g.SetAMUseMultiplier(true); }, true, false, false},
    {"SetAMParameter", [](TToneGen& g) { g.SetAMParameter(tgAMLevel2, 0, 1.0f, tgSine); }, true, false, false},
    {"ResetAM", [](TToneGen& g) { g.ResetAM(); }, true, false, false},
    {"Attack", [](TToneGen& g) { g.SetAttack(10); }, false, true, false},
    {"Hold", [](TToneGen& g) { g.SetHold(5); }, false, true, false},
    {"Decay", [](TToneGen& g) { g.SetDecay(20); }, false, true, false},
    {"Sustain", [](TToneGen& g) { g.SetSustain(50); }, false, true, false},
    {"Release", [](TToneGen& g) { g.SetRelease(30); }, false, true, false},
    {"Async", [](TToneGen& g) { g.SetAsync(false); }, false, false, false},
    {"Loop", [](TToneGen& g) { g.SetLoop(true); }, false, false, false},
    {"LeftVolume", [](TToneGen& g) { g.SetLeftVolume(50); }, false, false, false},
    {"RightVolume", [](TToneGen& g) { g.SetRightVolume(50); }, false, false, false},
};

class FlagTest : public PropertiesTest, public ::testing::WithParamInterface<FlagCase> {};

TEST_P(FlagTest, WriteRaisesItsStaleFlag) {
  const FlagCase& c = GetParam();
  TToneGen g(nullptr);
  // A new generator starts with all three flags raised, so they are lowered first; otherwise a
  // setter that raises nothing would still pass.
  ToneGenTestAccess::SetStaleFlags(g, false, false, false);
  c.write(g);
  EXPECT_EQ(g.WaveStale(), c.wave);
  EXPECT_EQ(g.EnvelopeStale(), c.envelope);
  EXPECT_EQ(g.PlainStale(), c.plain);
}

INSTANTIATE_TEST_SUITE_P(Writes, FlagTest, ::testing::ValuesIn(kFlagCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Setting true stores -1, all bits set, while a foreign value such as 2 still reads as true. The
// channel count must therefore come from the truth of the value and not from its bits.
TEST_F(PropertiesTest, BooleansStoreAllBitsAndReadAnyNonZeroAsTrue) {
  TToneGen g(nullptr);
  g.SetStereo(true);
  EXPECT_EQ(g.Stereo().Bits(), -1);
  g.SetStereo(LongBool::FromBits(2));
  EXPECT_TRUE(g.Stereo());
  // Fatal because the buffer is read next, and a failed build leaves it null.
  ASSERT_TRUE(g.Prepare());
  // Offset 22 is the low byte of the header's channel count.
  EXPECT_EQ(g.GetDataBuffer()[22], 2) << "an odd true still makes a two-channel image";
}

}  // namespace
