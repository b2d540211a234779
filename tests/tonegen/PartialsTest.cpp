// The partial table: the AM properties, ResetAM, SetAMParameter and the
// AMArrayData payload.
#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <vector>

#include "component/Filer.h"
#include "platform/dialogs.h"
#include "tests/tonegen/ToneGenTestAccess.h"
#include "tonegen/ToneGen.h"

namespace {

using platform::testing::RecordingDialogs;
using Bytes = std::vector<uint8_t>;

// The worked example: the payload of a fresh generator, rows 0.5 .. 4.0.
const Bytes kFreshPayload = {
    0x07, 0x00, 0x00, 0x00,                                                              // last row 7
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x3F,              // 0.5
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x3F,              // 1.0
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0, 0x3F,              // 1.5
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40,              // 2.0
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x20, 0x40,              // 2.5
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x40,              // 3.0
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x60, 0x40,              // 3.5
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x40,              // 4.0
};

// Catches what a generator declares in DefineProperties, so that the tests
// can call its AMArrayData reader and writer as the streaming would.
class CapturingFiler : public TFiler {
 public:
  // The base class calls land in this class's overrides because its own constructor body is
  // running by then, and the members below are already initialised. The captured callbacks act on
  // g, so g must outlive the filer.
  explicit CapturingFiler(TToneGen& g) { g.DefineProperties(*this); }
  void DefineProperty(const std::string& name, ValueReader, ValueWriter, bool) override { names.push_back(name); }
  void DefineBinaryProperty(const std::string& name, StreamProc r, StreamProc w, bool hasData) override {
    names.push_back(name);
    // The commas make this one statement, so all three assignments depend on the name test. Other
    // binary properties leave only their name behind.
    if (name == "AMArrayData") reader = r, writer = w, alwaysWritten = hasData;
  }
  std::vector<std::string> names;
  StreamProc reader, writer;
  bool alwaysWritten = false;
};

// The temporary filer lives until the end of the full expression, so the writer it holds is still
// there while it runs.
Bytes Store(TToneGen& g) {
  TMemoryStream s;
  CapturingFiler(g).writer(s);
  return s.Bytes();
}
void Load(TToneGen& g, Bytes payload) {
  TMemoryStream s(std::move(payload));
  CapturingFiler(g).reader(s);
}
// A payload: the count, then fields as given.
Bytes Payload(int32_t count, std::vector<uint32_t> fields) {
  // The count is the index of the last row, not the number of rows: Payload(0, ...) announces one
  // row. A row is three 32-bit fields in the order amplitude, waveform, frequency bits. The count
  // is not checked against the fields, so a test can build payloads that are too short or too
  // long.
  Bytes b;
  auto put = [&b](uint32_t v) {
    // Least significant byte first: 0.5f has the bits 0x3F000000 and becomes 00 00 00 3F, as in
    // kFreshPayload.
    for (int k = 0; k < 4; ++k) b.push_back(static_cast<uint8_t>(v >> (8 * k)));
  };
  put(static_cast<uint32_t>(count));
  for (uint32_t f : fields) put(f);
  return b;
}
// Comparing bit patterns lets a NaN equal itself and tells -0.0 from 0.0, which == on floats does
// not.
uint32_t Bits(float f) { return std::bit_cast<uint32_t>(f); }

void ExpectRow(const TToneGen& g, int r, int16_t amplitude, TTGWave waveform, float frequency) {
  EXPECT_EQ(g.AMAmplitudes(r), amplitude) << "row " << r;
  EXPECT_EQ(g.AMWaveforms(r), waveform) << "row " << r;
  EXPECT_EQ(Bits(g.AMFrequencies(r)), Bits(frequency)) << "row " << r;
}
// Both ends are inclusive, so 3, 7 checks five rows. The default frequency of row r is (r + 1) /
// 2, from 0.5 in row 0 to 4.0 in row 7.
void ExpectDefaultRows(const TToneGen& g, int from = 0, int to = kPartialRows - 1) {
  for (int r = from; r <= to; ++r) ExpectRow(g, r, 0, tgSine, static_cast<float>(r + 1) / 2.0f);
}

class PartialsTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::SetDialogBackend(&dialogs); }
  // The backend is a pointer to a member of this fixture, so it is taken back before that member
  // is destroyed.
  void TearDown() override { platform::SetDialogBackend(nullptr); }
  RecordingDialogs dialogs;
};

TEST_F(PartialsTest, FreshComponentStoresTheWorkedExample) {
  TToneGen g(nullptr);
  ExpectDefaultRows(g);
  EXPECT_EQ(g.AMAmplitude(), 0);
  EXPECT_EQ(g.AMWaveform(), tgSine);
  EXPECT_EQ(g.AMFrequency(), 0.5f);
  // The size follows from the layout: 4 bytes of count and 8 rows of 12 bytes make 100.
  EXPECT_EQ(Store(g), kFreshPayload);
  CapturingFiler filer(g);
  EXPECT_EQ(filer.names, (std::vector<std::string>{"Left", "Top", "AMArrayData"}));
  EXPECT_TRUE(filer.alwaysWritten);
}

TEST_F(PartialsTest, AmplitudeIsClampedIntoFieldAndRowWithTheMessageOnlyAtDesignTime) {
  TToneGen g(nullptr);
  // Levels count from 1 and rows from 0, so tgAMLevel2 selects row 1.
  g.SetAMLevel(tgAMLevel2);
  g.SetAMAmplitude(150);
  EXPECT_EQ(g.AMAmplitude(), 100);
  EXPECT_EQ(g.AMAmplitudes(1), 100);
  g.SetAMAmplitude(-5);
  EXPECT_EQ(g.AMAmplitude(), 0);
  EXPECT_EQ(g.AMAmplitudes(1), 0);
  // Both values above were out of range and clamped, yet no box was recorded, because the
  // generator was not designing.
  EXPECT_TRUE(dialogs.boxes.empty());

  g.SetDesigning(true);
  g.SetAMAmplitude(101);
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].text, "Value must be between 0 and 100");
}

TEST_F(PartialsTest, WaveformAndFrequencyAreStoredUncheckedInFieldAndRow) {
  TToneGen g(nullptr);
  g.SetAMLevel(tgAMLevel8);
  // The waveform setter has no range check, unlike the amplitude setter: the 9 comes back
  // unchanged from the field and the row.
  g.SetAMWaveform(static_cast<TTGWave>(9));
  g.SetAMFrequency(-1e30f);
  EXPECT_EQ(g.AMWaveform(), 9);
  EXPECT_EQ(g.AMFrequency(), -1e30f);
  ExpectRow(g, 7, 0, static_cast<TTGWave>(9), -1e30f);
  ExpectDefaultRows(g, 0, 6);
}

TEST_F(PartialsTest, SelectingARowWritesItBackThroughTheSetters) {
  TToneGen g(nullptr);
  // SetAMParameter writes the row directly and does not clamp, so 150 stays in the table until the
  // row is selected.
  g.SetAMParameter(tgAMLevel3, 150, 2.0f, tgSquare);
  ExpectRow(g, 2, 150, tgSquare, 2.0f);
  // Selecting passes the row's values through the property setters. The amplitude setter clamps
  // 150 to 100 and writes that back, so merely selecting a row can change the table.
  g.SetAMLevel(tgAMLevel3);
  EXPECT_EQ(g.AMLevel(), tgAMLevel3);
  EXPECT_EQ(g.AMAmplitude(), 100);
  EXPECT_EQ(g.AMWaveform(), tgSquare);
  EXPECT_EQ(g.AMFrequency(), 2.0f);
  ExpectRow(g, 2, 100, tgSquare, 2.0f);
}

TEST_F(PartialsTest, RowEditsLeaveTheSelectedPartialFieldsStale) {
  TToneGen g(nullptr);
  g.SetAMAmplitude(40);
  g.SetAMFrequency(3.0f);
  // The setters write field and row together, but SetAMParameter, ResetAM and the payload reader
  // write only the rows. Each of the three is tried here on the selected row, and the fields keep
  // 40 and 3.0 throughout.
  g.SetAMParameter(tgAMLevel1, 7, 9.0f, tgTriangle);  // the selected row
  EXPECT_EQ(g.AMAmplitude(), 40);
  EXPECT_EQ(g.AMFrequency(), 3.0f);
  EXPECT_EQ(g.AMWaveform(), tgSine);
  ExpectRow(g, 0, 7, tgTriangle, 9.0f);

  g.ResetAM();
  ExpectDefaultRows(g);
  EXPECT_EQ(g.AMAmplitude(), 40);
  EXPECT_EQ(g.AMFrequency(), 3.0f);

  // Count 0 loads just row 0, the selected one, and leaves the selection itself alone.
  Load(g, Payload(0, {55, tgNoise, Bits(6.0f)}));
  ExpectRow(g, 0, 55, tgNoise, 6.0f);
  EXPECT_EQ(g.AMAmplitude(), 40);
  EXPECT_EQ(g.AMLevel(), tgAMLevel1);

  // Selecting the level that is already selected is not skipped: it is what brings the fields back
  // in step with the row.
  g.SetAMLevel(tgAMLevel1);
  EXPECT_EQ(g.AMAmplitude(), 55);
  EXPECT_EQ(g.AMWaveform(), tgNoise);
  EXPECT_EQ(g.AMFrequency(), 6.0f);
}

TEST_F(PartialsTest, UseMultiplierKeepsTheRowsAndTheValueAsGiven) {
  TToneGen g(nullptr);
  g.SetAMUseMultiplier(false);
  EXPECT_FALSE(g.AMUseMultiplier());
  ExpectDefaultRows(g);
  // A LongBool keeps the bits it was given, so 5 reads back as 5 and is not normalised to 1.
  g.SetAMUseMultiplier(LongBool::FromBits(5));
  EXPECT_EQ(g.AMUseMultiplier().Bits(), 5);
}

TEST_F(PartialsTest, EveryEditMarksTheImageStaleButLoadingThePayloadDoesNot) {
  // Each edit writes what a fresh generator already holds, for example amplitude 0 or frequency
  // 0.5. The image must go stale even so, which means the setters may not skip equal values.
  const std::pair<const char*, std::function<void(TToneGen&)>> edits[] = {
      {"AMLevel", [](TToneGen& g) { g.SetAMLevel(tgAMLevel1); }},
      {"AMAmplitude", [](TToneGen& g) { g.SetAMAmplitude(0); }},
      {"AMWaveform", [](TToneGen& g) { g.SetAMWaveform(tgSine); }},
      {"AMFrequency", [](TToneGen& g) { g.SetAMFrequency(0.5f); }},
      {"AMUseMultiplier", [](TToneGen& g) { g.SetAMUseMultiplier(true); }},
      {"ResetAM", [](TToneGen& g) { g.ResetAM(); }},
      {"SetAMParameter", [](TToneGen& g) { g.SetAMParameter(tgAMLevel2, 0, 1.0f, tgSine); }},
  };
  for (const auto& [name, edit] : edits) {
    TToneGen g(nullptr);
    // The flags are cleared first, so that a flag set afterwards can only come from the edit.
    ToneGenTestAccess::SetStaleFlags(g, false, false, false);
    edit(g);
    EXPECT_TRUE(g.WaveStale()) << name;
    EXPECT_FALSE(g.EnvelopeStale()) << name;
    EXPECT_FALSE(g.PlainStale()) << name;
  }
  TToneGen g(nullptr);
  ToneGenTestAccess::SetStaleFlags(g, false, false, false);
  // The payload does change row 0, from 0, sine, 0.5 to 1, square, 1.0, and the flag still stays
  // down. Code that loads a payload into a generator with a current image cannot count on the flag
  // for a rebuild.
  Load(g, Payload(0, {1, 1, Bits(1.0f)}));
  EXPECT_FALSE(g.WaveStale());
}

TEST_F(PartialsTest, RowsSurviveStoreAndLoadBitForBit) {
  TToneGen source(nullptr);
  // These patterns break if a frequency is computed with, compared or normalised on the way; only
  // a plain copy of the 32 bits keeps them all.
  const uint32_t odd[kPartialRows] = {0x7FA12345,  // NaN with a payload
                                      0xFFC00001,  // negative NaN
                                      0x80000000,  // -0.0
                                      0x00000001,  // smallest subnormal
                                      0x7F800000,  // +inf
                                      0xFF7FFFFF,  // most negative finite
                                      Bits(0.1f), Bits(-440.0f)};
  // Most of these lie outside 0..100, so the rows are filled with SetAMParameter; the clamping
  // setter would alter them.
  const int16_t amplitudes[kPartialRows] = {-32768, -1, 32767, 150, -100, 0, 1, 100};
  for (int r = 0; r < kPartialRows; ++r)
    source.SetAMParameter(static_cast<TTGAMLevel>(r), amplitudes[r], std::bit_cast<float>(odd[r]),
                          static_cast<TTGWave>(r == 0 ? 255 : r));
  const Bytes stored = Store(source);
  ASSERT_EQ(stored.size(), 100u);
  TToneGen copy(nullptr);
  Load(copy, stored);
  for (int r = 0; r < kPartialRows; ++r) {
    EXPECT_EQ(copy.AMAmplitudes(r), amplitudes[r]) << r;
    EXPECT_EQ(copy.AMWaveforms(r), source.AMWaveforms(r)) << r;
    // The bits are compared because row 0 and row 1 hold NaNs, which are unequal even to
    // themselves.
    EXPECT_EQ(Bits(copy.AMFrequencies(r)), odd[r]) << r;
  }
  EXPECT_EQ(Store(copy), stored);
}

TEST_F(PartialsTest, PayloadReading) {
  // No default row has the frequency 9.0, so it marks the rows that a payload has really written.
  const uint32_t kNine = Bits(9.0f);
  std::vector<uint32_t> tenRows;
  // Amplitude r + 1 tells the rows apart, so a row stored in the wrong place would show.
  for (int r = 0; r < 10; ++r) tenRows.insert(tenRows.end(), {uint32_t(r + 1), tgSquare, kNine});
  // expect runs whether or not the reading fails, because rows read before an error stay stored
  // and nothing is rolled back.
  struct Case {
    const char* name;
    Bytes payload;
    bool fails;
    std::function<void(const TToneGen&)> expect;
  };
  // Fields are 32 bits wide in the payload but narrower in the table, and the low bits win: 70000
  // - 65536 = 4464 for the 16-bit amplitude, 261 - 256 = 5 for the waveform, and 0xFFFFFF9C gives
  // -100. A count larger than the data ends in EReadError once the bytes run out.
  const Case cases[] = {
      {"negative count changes nothing", Payload(-1, {50, 1, kNine, 50, 1, kNine}), false,
       [](const TToneGen& g) { ExpectDefaultRows(g); }},
      {"count 2 replaces rows 0 to 2",
       Payload(2, {10, tgSquare, kNine, 20, tgTriangle, kNine, 30, tgNoise, kNine}), false,
       [](const TToneGen& g) {
         ExpectRow(g, 0, 10, tgSquare, 9.0f);
         ExpectRow(g, 1, 20, tgTriangle, 9.0f);
         ExpectRow(g, 2, 30, tgNoise, 9.0f);
         ExpectDefaultRows(g, 3, 7);
       }},
      {"bytes after the announced rows are ignored", [&] {
         Bytes b = Payload(0, {1, 1, kNine});
         b.insert(b.end(), {0xDE, 0xAD});
         return b;
       }(), false, [](const TToneGen& g) {
         ExpectRow(g, 0, 1, tgSquare, 9.0f);
         ExpectDefaultRows(g, 1, 7);
       }},
      {"low bits of wide fields", Payload(0, {70000, 261, kNine}), false,
       [](const TToneGen& g) { ExpectRow(g, 0, 4464, static_cast<TTGWave>(5), 9.0f); }},
      {"negative amplitude field", Payload(0, {0xFFFFFF9C, 0, kNine}), false,
       [](const TToneGen& g) { ExpectRow(g, 0, -100, tgSine, 9.0f); }},
      {"count 9: rows past the eighth are read and dropped", Payload(9, tenRows), false,
       [](const TToneGen& g) {
         // Count 9 announces ten rows. The last two, with amplitudes 9 and 10, must be consumed
         // without being written past the eight-row table.
         for (int r = 0; r < kPartialRows; ++r) ExpectRow(g, r, static_cast<int16_t>(r + 1), tgSquare, 9.0f);
       }},
      {"count 9 with eight rows fails after storing them",
       Payload(9, std::vector<uint32_t>(tenRows.begin(), tenRows.begin() + 24)), true,
       [](const TToneGen& g) { ExpectRow(g, 7, 8, tgSquare, 9.0f); }},
      {"huge count", Payload(0x7FFFFFFF, tenRows), true,
       [](const TToneGen& g) { ExpectRow(g, 7, 8, tgSquare, 9.0f); }},
      {"empty payload", Bytes{}, true, [](const TToneGen& g) { ExpectDefaultRows(g); }},
      {"cut inside the count", Bytes{7, 0}, true, [](const TToneGen& g) { ExpectDefaultRows(g); }},
      {"cut inside row 1's waveform", [&] {
         // The count promises eight rows, but the data ends after row 0, row 1's amplitude and two
         // of the four bytes of its waveform.
         Bytes b = Payload(7, {11, tgSquare, kNine, 22});
         b.insert(b.end(), {3, 0});
         return b;
       }(), true, [](const TToneGen& g) {
         ExpectRow(g, 0, 11, tgSquare, 9.0f);
         ExpectRow(g, 1, 22, tgSine, 1.0f);  // amplitude read whole, waveform not
         ExpectDefaultRows(g, 2, 7);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TToneGen g(nullptr);
    if (c.fails) {
      EXPECT_THROW(Load(g, c.payload), EReadError);
    } else {
      EXPECT_NO_THROW(Load(g, c.payload));
    }
    c.expect(g);
    // Even where row 0 was replaced, the selected-partial fields keep the values of a fresh
    // generator.
    EXPECT_EQ(g.AMAmplitude(), 0);
    EXPECT_EQ(g.AMFrequency(), 0.5f);
  }
}

}  // namespace
