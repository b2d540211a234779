// TToneGen in stored descriptions: what storing writes, what loading makes
// of the main window's generator, round trips and refused descriptions.
#include <gtest/gtest.h>

#include <bit>
#include <memory>

#include "component/Streaming.h"
#include "tonegen/ToneGen.h"
#include "tonegen/ToneGenClass.h"

using namespace component;

namespace {

// Little-endian 32-bit words: first the index of the last row, 7, then amplitude, waveform and
// frequency for each of the eight rows. 0000003F is the float 0.5 and 00008040 is 4.0. Indent and
// line breaks count, because stored text is compared with this exactly.
const char kPayloadText[] =
    "  AMArrayData = {\n"
    "    07000000 00000000 00000000 0000003F 00000000 00000000 0000803F 00000000\n"
    "    00000000 0000C03F 00000000 00000000 00000040 00000000 00000000 00002040\n"
    "    00000000 00000000 00004040 00000000 00000000 00006040 00000000 00000000\n"
    "    00008040}\n";

// The main window's generator as it is stored.
const std::string kToneGen1 = std::string(
                                  "object ToneGen1: TToneGen\n"
                                  "  Duration = 3000\n"
                                  "  AMAmplitude = 0\n"
                                  "  AMWaveform = tgSine\n"
                                  "  AMFrequency = 0.5\n"
                                  "  Left = 568\n"
                                  "  Top = 40\n") +
                              kPayloadText + "end\n";

// Compares floats by their bits, since a NaN does not equal itself and -0 equals +0.
uint32_t Bits(float f) { return std::bit_cast<uint32_t>(f); }

// Each test gets its own registry with the generator's class in it, so these tests do not depend
// on what the global registry holds.
class StoredDescriptionTest : public ::testing::Test {
 protected:
  StoredDescriptionTest() { classes.Register(ToneGenClass()); }
  ClassRegistry classes;
};

// Properties at their default are left out, yet the three single-value AM properties are written
// even with the values a new generator has. They therefore appear in the expected text although
// nothing was set.
TEST_F(StoredDescriptionTest, AFreshGeneratorStoresItsUndefaultedPropertiesAndTheWorkedExample) {
  TToneGen g(nullptr);
  g.SetName("ToneGen1");
  EXPECT_EQ(StoreToText(g, classes), std::string("object ToneGen1: TToneGen\n"
                                                 "  AMAmplitude = 0\n"
                                                 "  AMWaveform = tgSine\n"
                                                 "  AMFrequency = 0.5\n") +
                                         kPayloadText + "end\n");
  const ObjectEntry e = StoreComponent(g, classes);
  // The payload has to be the last property. Its 100 bytes are a 4-byte first word and eight rows
  // of 12 bytes.
  EXPECT_EQ(std::get<Binary>(e.properties.back().value).size(), 100u);
}

TEST_F(StoredDescriptionTest, TheMainWindowsGeneratorLoadsIntoItsStoredState) {
  TComponent form(nullptr);
  // The form becomes the owner of the new generator, so the test does not delete it. The cast
  // gives null if another class was created, and the ASSERT below stops before it is used.
  auto* g = dynamic_cast<TToneGen*>(CreateComponent(ParseDescription(kToneGen1), &form, classes));
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->Owner(), &form);
  EXPECT_EQ(g->Name(), "ToneGen1");
  // The loading state must have ended by the time creation returns.
  EXPECT_FALSE(g->Loading());
  EXPECT_EQ(g->Duration(), 3000);
  EXPECT_EQ(g->Frequency(), 440);
  EXPECT_EQ(g->Waveform(), tgSine);
  EXPECT_TRUE(g->Async());
  EXPECT_FALSE(g->Loop());
  EXPECT_EQ(g->AMLevel(), tgAMLevel1);
  EXPECT_EQ(g->AMUseMultiplier().Bits(), -1);
  EXPECT_EQ(g->AMAmplitude(), 0);
  EXPECT_EQ(g->AMWaveform(), tgSine);
  EXPECT_EQ(g->AMFrequency(), 0.5f);
  for (int r = 0; r < kPartialRows; ++r) {
    EXPECT_EQ(g->AMAmplitudes(r), 0);
    EXPECT_EQ(g->AMWaveforms(r), tgSine);
    EXPECT_EQ(g->AMFrequencies(r), static_cast<float>(r + 1) / 2.0f);
  }
  EXPECT_EQ(g->DesignLeft(), 568);
  EXPECT_EQ(g->DesignTop(), 40);
  EXPECT_TRUE(g->WaveStale());
  // Storing it again gives the same description.
  EXPECT_EQ(StoreToText(*g, classes), kToneGen1);
}

// Each published property is moved off its default, as a property left at its default might be
// omitted from the text and the round trip would then prove nothing about it.
TEST_F(StoredDescriptionTest, StoreThenLoadRestoresEveryPropertyAndRow) {
  TToneGen source(nullptr);
  source.SetName("Gen");
  source.SetFrequency(9918);
  source.SetDuration(32767);
  source.SetWaveform(tgSawtooth);
  source.SetAttack(0);
  source.SetHold(100);
  source.SetDecay(1);
  source.SetSustain(99);
  source.SetRelease(2);
  source.SetAsync(false);
  source.SetLoop(true);
  source.SetResolution(tg8Bit);
  source.SetQuality(tgLoQ);
  source.SetLeftVolume(0);
  source.SetRightVolume(55);
  source.SetStereo(true);
  source.SetAMUseMultiplier(false);
  // Selecting the row comes before the three AM writes, which are meant for row 2. The loop
  // further down skips that row so as not to overwrite them.
  source.SetAMLevel(tgAMLevel3);
  source.SetAMAmplitude(30);
  source.SetAMWaveform(static_cast<TTGWave>(200));  // unchecked: stored as an ordinal
  // The smallest positive float. The decimal text must carry enough digits to bring back this
  // exact bit pattern.
  source.SetAMFrequency(std::bit_cast<float>(0x00000001u));
  // Patterns that a decimal detour could lose: NaNs with payload bits, infinity, the most negative
  // finite float and the next float above 1. The loop skips row 2, so entry 2 merely keeps the
  // indices in step.
  const uint32_t odd[kPartialRows] = {0x7FA12345, 0xFFC00001, 0x80000000, 0x7F800000,
                                      Bits(0.1f), Bits(-440.0f), 0xFF7FFFFF, 0x3F800001};
  for (int r = 0; r < kPartialRows; ++r)
    if (r != 2)
      source.SetAMParameter(static_cast<TTGAMLevel>(r), static_cast<int16_t>(-1000 * r - 1),
                            std::bit_cast<float>(odd[r]), static_cast<TTGWave>(r));

  const std::string text = StoreToText(source, classes);
  TToneGen copy(nullptr);
  LoadFromText(copy, text, classes);
  // Equal text covers the stored form as a whole; the checks after it show that the getters agree,
  // so an error made alike in storing and loading does not slip through.
  EXPECT_EQ(StoreToText(copy, classes), text);
  EXPECT_EQ(copy.Name(), "Gen");
  EXPECT_EQ(copy.Frequency(), 9918);
  EXPECT_EQ(copy.Duration(), 32767);
  EXPECT_EQ(copy.Waveform(), tgSawtooth);
  EXPECT_EQ(copy.Attack(), 0);
  EXPECT_EQ(copy.Hold(), 100);
  EXPECT_EQ(copy.Decay(), 1);
  EXPECT_EQ(copy.Sustain(), 99);
  EXPECT_EQ(copy.Release(), 2);
  EXPECT_FALSE(copy.Async());
  EXPECT_TRUE(copy.Loop());
  EXPECT_EQ(copy.Resolution(), tg8Bit);
  EXPECT_EQ(copy.Quality(), tgLoQ);
  EXPECT_EQ(copy.LeftVolume(), 0);
  EXPECT_EQ(copy.RightVolume(), 55);
  EXPECT_TRUE(copy.Stereo());
  EXPECT_FALSE(copy.AMUseMultiplier());
  EXPECT_EQ(copy.AMLevel(), tgAMLevel3);
  EXPECT_EQ(copy.AMAmplitude(), 30);
  EXPECT_EQ(copy.AMWaveform(), 200);
  EXPECT_EQ(Bits(copy.AMFrequency()), 1u);
  for (int r = 0; r < kPartialRows; ++r) {
    EXPECT_EQ(copy.AMAmplitudes(r), source.AMAmplitudes(r)) << r;
    EXPECT_EQ(copy.AMWaveforms(r), source.AMWaveforms(r)) << r;
    EXPECT_EQ(Bits(copy.AMFrequencies(r)), Bits(source.AMFrequencies(r))) << r;
  }
}

// The payload reads as last row index 0, amplitude 5, waveform 1 and 0x41100000, which is 9.0.
// Only row 0 is supplied.
TEST_F(StoredDescriptionTest, PublishedValuesGoThroughTheSettersAndThePayloadComesLast) {
  TToneGen g(nullptr);
  // AMArrayData first in the text still lands after the selected row is
  // written, so the rows end as stored; AMAmplitude 150 is clamped.
  LoadFromText(g,
               "object G: TToneGen\n"
               "  AMArrayData = {00000000 05000000 01000000 00001041}\n"
               "  AMAmplitude = 150\n"
               "  Frequency = 5\n"
               "end\n",
               classes);
  EXPECT_EQ(g.Frequency(), 20);
  // The clamped 100 stays in the single-value property while row 0 takes 5 from the payload, which
  // shows the order of the two writes.
  EXPECT_EQ(g.AMAmplitude(), 100);
  EXPECT_EQ(g.AMAmplitudes(0), 5);
  EXPECT_EQ(g.AMWaveforms(0), tgSquare);
  EXPECT_EQ(g.AMFrequencies(0), 9.0f);
}

TEST_F(StoredDescriptionTest, RefusedDescriptionsNameLinePropertyAndReason) {
  struct Case {
    const char* name;
    const char* body;
    int line;
    const char* property;
    const char* reason;
  };
  const Case cases[] = {
      {"unknown property", "  Volume = 3\n", 2, "Volume", "unknown property of TToneGen"},
      {"string for integer", "  Frequency = \"440\"\n", 2, "Frequency", "expected an integer"},
      {"beyond 16 bits", "  Duration = 40000\n", 2, "Duration", "out of range"},
      {"unknown waveform", "  Waveform = tgPurple\n", 2, "Waveform", "unknown value tgPurple"},
      {"no such row", "  AMLevel = tgAMLevel9\n", 2, "AMLevel", "unknown value tgAMLevel9"},
      {"row ordinal", "  AMLevel = 9\n", 2, "AMLevel", "found an integer"},
      {"waveform ordinal too big", "  AMWaveform = 256\n", 2, "AMWaveform", "ordinal out of range"},
      {"boolean as number", "  Stereo = 1\n", 2, "Stereo", "expected true or false"},
      {"single out of range", "  AMFrequency = 1e39\n", 2, "AMFrequency", "out of range for a 32-bit float"},
      {"payload as text", "  AMArrayData = \"07\"\n", 2, "AMArrayData", "expected binary data"},
      {"bad hexadecimal", "  AMArrayData = {0700000G}\n", 2, "AMArrayData", "bad hexadecimal digit"},
      {"odd hexadecimal", "  AMArrayData = {0700000}\n", 2, "AMArrayData", "odd number of hexadecimal digits"},
      {"cut payload", "  Duration = 3000\n  AMArrayData = {07000000\n    01000000}\n", 3, "AMArrayData",
       "the partial table ends inside row 0"},
      {"empty payload", "  AMArrayData = {}\n", 2, "AMArrayData", "ends before its row count"},
  };
  for (const Case& c : cases) {
    // A new generator for each case, so values taken before one refusal cannot reach the next.
    TToneGen g(nullptr);
    try {
      LoadFromText(g, std::string("object G: TToneGen\n") + c.body + "end\n", classes);
      ADD_FAILURE() << c.name << ": no error";
    } catch (const DescriptionError& e) {
      EXPECT_EQ(e.Line(), c.line) << c.name << ": " << e.what();
      EXPECT_EQ(e.Property(), c.property) << c.name << ": " << e.what();
      // A substring match, which leaves the full reason free to say more, such as what was found
      // instead.
      EXPECT_NE(e.Reason().find(c.reason), std::string::npos) << c.name << ": " << e.what();
    }
    // A refusal must also end the loading state, although the load left by an exception.
    EXPECT_FALSE(g.Loading()) << c.name;
  }
}

// The bytes hold the first word, an amplitude of hexadecimal 21, which is 33, and two bytes of a
// four-byte waveform. The amplitude stays and the incomplete waveform does not replace tgSine.
TEST_F(StoredDescriptionTest, ACutPayloadKeepsTheFieldsReadWholeAndTheCreatedGeneratorGoes) {
  TToneGen g(nullptr);
  EXPECT_THROW(LoadFromText(g, "object G: TToneGen\n  AMArrayData = {07000000 21000000 0200}\nend", classes),
               DescriptionError);
  EXPECT_EQ(g.AMAmplitudes(0), 33);
  EXPECT_EQ(g.AMWaveforms(0), tgSine);

  // Counted before the failing creation, so an equal count afterwards shows that the half-loaded
  // generator was destroyed and not just detached from the form.
  const int32_t before = ToneGenInstanceCount();
  TComponent form(nullptr);
  EXPECT_THROW(CreateComponent(ParseDescription("object G: TToneGen\n  AMArrayData = {0700}\nend"), &form, classes),
               DescriptionError);
  EXPECT_TRUE(form.Components().empty());
  EXPECT_EQ(ToneGenInstanceCount(), before);
}

// A second registration must be accepted without an error, and the lookup must give the very same
// class object, hence the comparison of addresses.
TEST_F(StoredDescriptionTest, RegistersOnceUnderItsClassName) {
  RegisterToneGenClass();
  RegisterToneGenClass();
  EXPECT_EQ(Classes().Find("TToneGen"), &ToneGenClass());
}

}  // namespace
