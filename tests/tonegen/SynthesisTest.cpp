// The WAV image: header, sizes, and bit-exact samples of every waveform at
// both widths and rates, mono and stereo, with partials mixed in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "platform/dialogs.h"
#include "tests/tonegen/ImageSamples.h"
#include "tests/tonegen/ToneGenTestAccess.h"
#include "tonegen/ToneGen.h"
#include "tonegen/ToneSettings.h"

namespace {

// ASSERT needs a function returning void. On failure it leaves this helper but not the calling
// test, which goes on with the failure recorded.
void Build(TToneGen& g) { ASSERT_TRUE(g.Prepare()); }

// The top byte is widened to unsigned first, because shifting a byte of 0x80 or more by 24 as an
// int would run into the sign bit.
uint32_t Le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t{p[3]} << 24; }
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// 100 ms at 96000 Hz are 9600 frames of 2 bytes, so 19200 data bytes. The RIFF size adds the 36
// header bytes that follow its own field, giving 19236.
TEST(WaveHeaderTest, DefaultImageHeaderBytes) {
  TToneGen g(nullptr);
  Build(g);
  const uint8_t* h = g.GetDataBuffer();
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(h), 4), "RIFF");
  EXPECT_EQ(Le32(h + 4), 19236u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(h + 8), 8), "WAVEfmt ");
  EXPECT_EQ(Le32(h + 16), 16u);
  EXPECT_EQ(Le16(h + 20), 1);
  EXPECT_EQ(Le16(h + 22), 1);
  EXPECT_EQ(Le32(h + 24), 96000u);
  EXPECT_EQ(Le32(h + 28), 192000u);
  EXPECT_EQ(Le16(h + 32), 2);
  EXPECT_EQ(Le16(h + 34), 16);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(h + 36), 4), "data");
  EXPECT_EQ(Le32(h + 40), 19200u);
}

// Block alignment is channels times bytes per sample, and the byte rate is that times the sample
// rate: 4 x 96000 = 384000 for 16-bit stereo. The two size fields follow from the size passed in,
// whatever the format.
TEST(WaveHeaderTest, FieldsFollowTheFormat) {
  struct Case {
    bool stereo, is16Bit, hiQ;
    uint16_t channels, bits, blockAlign;
    uint32_t rate, byteRate;
  };
  const Case cases[] = {
      {false, true, true, 1, 16, 2, 96000, 192000},  {true, true, true, 2, 16, 4, 96000, 384000},
      {false, false, true, 1, 8, 1, 96000, 96000},   {true, false, false, 2, 8, 2, 44100, 88200},
      {false, true, false, 1, 16, 2, 44100, 88200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "stereo " << c.stereo << " 16-bit " << c.is16Bit << " hiQ " << c.hiQ);
    TWaveHeader h;
    WriteWaveHeader(c.stereo, c.is16Bit, c.hiQ, 1000, h);
    EXPECT_EQ(h.channels, c.channels);
    EXPECT_EQ(h.bitsPerSample, c.bits);
    EXPECT_EQ(h.sampleRate, c.rate);
    EXPECT_EQ(h.byteRate, c.byteRate);
    EXPECT_EQ(h.blockAlign, c.blockAlign);
    EXPECT_EQ(h.riffSize, 1036u);
    EXPECT_EQ(h.dataSize, 1000u);
  }
}

// The odd case is 15 ms at 44100 Hz, which is 661.5 frames. At 16 bits that is 1323 bytes, an odd
// size that is kept; at 8 bits it is cut to 661.
TEST(ImageSizeTest, DataSizeIsTheTruncatedByteCountOfTheDuration) {
  struct Case {
    int16_t duration;
    TTGResolution resolution;
    TTGQuality quality;
    int32_t dataSize;  // mono
  };
  const Case cases[] = {
      {10, tg16Bit, tgHiQ, 1920},     {10, tg16Bit, tgLoQ, 882},      {10, tg8Bit, tgHiQ, 960},
      {10, tg8Bit, tgLoQ, 441},       {15, tg16Bit, tgHiQ, 2880},     {15, tg16Bit, tgLoQ, 1323},
      {15, tg8Bit, tgHiQ, 1440},      {15, tg8Bit, tgLoQ, 661},       {100, tg16Bit, tgHiQ, 19200},
      {100, tg16Bit, tgLoQ, 8820},    {100, tg8Bit, tgHiQ, 9600},     {100, tg8Bit, tgLoQ, 4410},
      {3000, tg16Bit, tgHiQ, 576000}, {3000, tg16Bit, tgLoQ, 264600}, {3000, tg8Bit, tgHiQ, 288000},
      {3000, tg8Bit, tgLoQ, 132300},
  };
  for (const Case& c : cases) {
    for (const bool stereo : {false, true}) {
      SCOPED_TRACE(::testing::Message() << c.duration << " ms, res " << int{c.resolution} << " q "
                                        << int{c.quality} << " stereo " << stereo);
      TToneGen g(nullptr);
      Apply({440, c.duration, tgSine, c.resolution, c.quality, stereo}, g);
      Build(g);
      // Stereo doubles the size after truncation, so 661 becomes 1322.
      const int32_t dataSize = stereo ? 2 * c.dataSize : c.dataSize;
      EXPECT_EQ(Le32(g.GetDataBuffer() + 40), static_cast<uint32_t>(dataSize));
      EXPECT_EQ(Le32(g.GetDataBuffer() + 4), static_cast<uint32_t>(dataSize + 36));
      // The buffer is larger than the header says by 76 bytes: 44 of header in front and 32 spare
      // at the end.
      EXPECT_EQ(g.DataBufferSize(), dataSize + 76);
    }
  }
}

// The cycle is 96000 / 440 = 218.18 frames, and the first one takes 218. Frame 1 is sin(2pi/218) x
// 32767 = 944.3, truncated to 944.
TEST(SineTest, Default440HzStartsAndPeaksAsWorkedOut) {
  TToneGen g(nullptr);
  Build(g);
  EXPECT_EQ(Samples16(g, 0, 6), (std::vector<int>{0, 944, 1887, 2829, 3769, 4705}));
  std::vector<int> firstCycle = Samples16(g, 0, 218);
  int peak = 0;
  std::vector<int> peakFrames;
  for (int i = 0; i < 218; ++i) {
    // A new maximum empties the list before its own frame is added, so the list ends up with just
    // the frames that share the peak.
    if (firstCycle[i] > peak) peakFrames.clear(), peak = firstCycle[i];
    if (firstCycle[i] == peak) peakFrames.push_back(i);
  }
  // A quarter of 218 is 54.5, so the crest falls between two frames. Both are half a frame off it
  // and reach 32763 instead of 32767.
  EXPECT_EQ(peak, 32763);
  EXPECT_EQ(peakFrames, (std::vector<int>{54, 55}));
  // Cycle 2 starts at Trunc(218.18...) = 218 at angle 0 again.
  EXPECT_EQ(Samples16(g, 218, 3), (std::vector<int>{0, 944, 1887}));
}

// The cycle is 9.679 frames, so cycles start at the truncated multiples 0, 9, 19, 29 and 38.
// Reading 38 frames takes in four whole cycles and leaves no partial run at the end.
TEST(SquareTest, ProgrammeTone9918HzFollowsTheExactFrequency) {
  TToneGen g(nullptr);
  Apply({9918, 3000, tgSquare, tg16Bit, tgHiQ, false}, g);
  Build(g);
  EXPECT_EQ(g.DataBufferSize(), 576076);
  // Cycles of 9, 10, 10, 9, 10 frames; the low half always 5 frames.
  const std::vector<SampleRun> expected = {{-32767, 5}, {32767, 4}, {-32767, 5}, {32767, 5}, {-32767, 5},
                                     {32767, 5},  {-32767, 5}, {32767, 4}};
  std::vector<SampleRun> runs = Runs(Samples16(g, 0, 38));
  EXPECT_EQ(runs, expected);
}

// A tone of 880.5 Hz: its cycles start at Trunc(n x 96000 / 880.5), so
// four seconds hold 3522 whole cycles;
// thousandths of 0 leave a whole-hertz image as it was.
TEST(FractionalFrequencyTest, CyclesFollowTheExactFrequencyAndZeroChangesNothing) {
  TToneGen g(nullptr);
  Apply({880, 4000, tgSquare, tg16Bit, tgHiQ, false}, g);
  g.SetFrequencyThousandths(500);
  EXPECT_TRUE(g.WaveStale());
  Build(g);
  const std::vector<int> samples = Samples16(g, 0, 4 * 96000);
  std::vector<int> starts;  // frames where a cycle's low half begins
  for (size_t i = 0; i < samples.size(); ++i)
    if (samples[i] < 0 && (i == 0 || samples[i - 1] > 0)) starts.push_back(static_cast<int>(i));
  // 3522 x the cycle's length, rounded to a double, falls a hair short of
  // 384000 frames: as with any whole-hertz tone whose product rounds so,
  // the last frame opens a cycle (at its first level, as the loop's start).
  ASSERT_EQ(starts.size(), 3523u);
  EXPECT_EQ(starts.back(), 4 * 96000 - 1);
  const double samplesPerCycle = static_cast<double>(96000.0L / 880.5L);
  for (size_t n = 0; n < starts.size(); n += 97)
    EXPECT_EQ(starts[n], static_cast<int>(static_cast<long double>(n) * samplesPerCycle)) << "cycle " << n + 1;

  TToneGen whole(nullptr), cleared(nullptr);
  Apply({880, 3000, tgSine, tg16Bit, tgHiQ, false}, whole);
  Apply({880, 3000, tgSine, tg16Bit, tgHiQ, false}, cleared);
  cleared.SetFrequencyThousandths(250);
  cleared.SetFrequencyThousandths(0);
  Build(whole);
  Build(cleared);
  EXPECT_EQ(Image(whole), Image(cleared));
  for (const int16_t outside : {-1, 1000}) {
    cleared.SetFrequencyThousandths(outside);
    EXPECT_EQ(cleared.FrequencyThousandths(), outside < 0 ? 0 : 999);
  }
}

// Expected bytes at 1000 Hz and 44100 Hz, where a cycle is 44.1 frames: cycle 1 takes frames 0 to
// 43 and cycle 2 starts at 44.
struct EightBitCase {
  const char* name;
  TTGWave waveform;
  std::vector<int> start;  // the first bytes
  int frame43;             // the last frame of cycle 1
  int frame44;             // the first frame of cycle 2
};

void PrintTo(const EightBitCase& c, std::ostream* os) { *os << c.name; }

class EightBit1000HzTest : public ::testing::TestWithParam<EightBitCase> {};

// The sawtooth climbs 254 / 44 = 5.77 a frame from -127, so frame 5 is -98.1 and is stored as 128
// - 98 = 30. By frame 43 it has reached 121, stored as 249, short of the top. The triangle climbs
// twice as fast, 11.5 a frame.
TEST_P(EightBit1000HzTest, FirstCycleAsWorkedOut) {
  const EightBitCase& c = GetParam();
  TToneGen g(nullptr);
  Apply({1000, 10, c.waveform, tg8Bit, tgLoQ, false}, g);
  Build(g);
  EXPECT_EQ(g.DataBufferSize(), 441 + 76);
  EXPECT_EQ(Bytes(g, 0, static_cast<int32_t>(c.start.size())), c.start);
  EXPECT_EQ(DataByte(g, 43), c.frame43);
  EXPECT_EQ(DataByte(g, 44), c.frame44);
}

INSTANTIATE_TEST_SUITE_P(
    Waveforms, EightBit1000HzTest,
    ::testing::Values(EightBitCase{"Square", tgSquare,
                                   [] {
                                     // The resize fills only the newly added elements, giving 22
                                     // bytes of 1 followed by 22 of 255.
                                     std::vector<int> v(22, 1);
                                     v.resize(44, 255);
                                     return v;
                                   }(),
                                   255, 1},
                      EightBitCase{"Sawtooth", tgSawtooth, {1, 7, 13, 19, 25, 30}, 249, 1},
                      EightBitCase{"Triangle", tgTriangle, {1, 13, 25, 36, 48}, 13, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TriangleTest, RisesToTheTopAtHalfCycleThenFallsBack) {
  TToneGen g(nullptr);
  Apply({1000, 10, tgTriangle, tg8Bit, tgLoQ, false}, g);
  Build(g);
  std::vector<int> cycle = Bytes(g, 0, 44);
  // Frame 22 is the top and still belongs to the rising side; the fall is checked from frame 23
  // on.
  for (int i = 1; i <= 22; ++i) EXPECT_GT(cycle[i], cycle[i - 1]) << "rising at " << i;
  for (int i = 23; i < 44; ++i) EXPECT_LT(cycle[i], cycle[i - 1]) << "falling at " << i;
  // The top is reached by repeated addition, so rounding may leave it just under 127 and
  // truncation then stores 254 instead of 255.
  EXPECT_GE(cycle[22], 254);
  EXPECT_EQ(DataByte(g, 44), 1) << "the next cycle starts at the bottom";
}

// Noise starts from seed 1 whatever the caller's seed is. At 16 bits the first draw out of 65535
// is 2056, and -32767 + 2056 gives -30711. The caller's seed is set beforehand so that the last
// check can see it restored.
TEST(NoiseTest, SeedOneGivesTheKnownValuesAndRepeats) {
  const uint32_t callerSeed = 0xDEADBEEF;
  SetRandSeed(callerSeed);
  TToneGen g8(nullptr);
  Apply({440, 100, tgNoise, tg8Bit, tgHiQ, false}, g8);
  Build(g8);
  EXPECT_EQ(Bytes(g8, 0, 6), (std::vector<int>{9, 220, 52, 70, 172, 82}));

  TToneGen g16(nullptr);
  Apply({440, 100, tgNoise, tg16Bit, tgHiQ, false}, g16);
  Build(g16);
  EXPECT_EQ(Samples16(g16, 0, 6), (std::vector<int>{-30711, 23661, -19491, -14882, 11249, -11882}));
  const std::vector<uint8_t> first = Image(g16);
  Build(g16);
  EXPECT_EQ(Image(g16), first);
  EXPECT_EQ(RandSeed(), callerSeed) << "the caller's generator state is given back";
}

TEST(NoiseTest, WaveformOrdinalsAboveNoisePlayAsNoise) {
  TToneGen noise(nullptr);
  Apply({440, 10, tgNoise, tg16Bit, tgHiQ, false}, noise);
  Build(noise);
  // 5 lies above tgNoise, and 255 is the largest value the waveform byte can hold.
  for (const int ordinal : {5, 255}) {
    TToneGen g(nullptr);
    Apply({440, 10, static_cast<TTGWave>(ordinal), tg16Bit, tgHiQ, false}, g);
    Build(g);
    EXPECT_EQ(Image(g), Image(noise)) << "ordinal " << ordinal;
  }
}

// Builds the same tone twice and compares frame by frame. Noise is included, so this also shows
// that stereo draws one random value per frame and not one per channel.
TEST(StereoTest, BothChannelsEqualTheMonoSamplesAtEveryWidthAndRate) {
  for (const TTGWave w : {tgSine, tgSquare, tgTriangle, tgSawtooth, tgNoise}) {
    for (const TTGResolution r : {tg16Bit, tg8Bit}) {
      for (const TTGQuality q : {tgHiQ, tgLoQ}) {
        SCOPED_TRACE(::testing::Message() << "wave " << int{w} << " res " << int{r} << " q " << int{q});
        TToneGen mono(nullptr), stereo(nullptr);
        Apply({1234, 20, w, r, q, false}, mono);
        Apply({1234, 20, w, r, q, true}, stereo);
        Build(mono);
        Build(stereo);
        EXPECT_EQ(stereo.GetDataBuffer()[22], 2);
        const int bytes = r == tg16Bit ? 2 : 1;
        const int frames = (mono.DataBufferSize() - 76) / bytes;
        int mismatches = 0;
        for (int f = 0; f < frames; ++f) {
          const uint8_t* m = mono.GetDataBuffer() + 44 + f * bytes;
          // A stereo frame is twice as wide, so frame f starts at twice the mono offset, with the
          // right sample directly after the left.
          const uint8_t* left = stereo.GetDataBuffer() + 44 + 2 * f * bytes;
          if (std::memcmp(m, left, bytes) != 0 || std::memcmp(left, left + bytes, bytes) != 0) ++mismatches;
        }
        // Mismatches are counted and checked once, so a broken format gives one failure instead of
        // hundreds.
        EXPECT_EQ(mismatches, 0);
      }
    }
  }
}

TEST(OddSizeTest, LastSixteenBitFrameReachesIntoTheSpareBytes) {
  TToneGen g(nullptr);
  Apply({440, 15, tgSquare, tg16Bit, tgLoQ, false}, g);
  Build(g);
  EXPECT_EQ(Le32(g.GetDataBuffer() + 40), 1323u);
  EXPECT_EQ(Le32(g.GetDataBuffer() + 4), 1359u);
  // 1323 bytes are 661.5 frames: frame 661 is written whole, its high byte
  // being the first spare byte. It lies in cycle 7 (from 601), past half.
  EXPECT_EQ(Sample16(g, 661), 32767);
  const uint8_t* spare = g.GetDataBuffer() + 44 + 1323;
  // 32767 is 0x7FFF, stored low byte first: 0xFF is the last data byte and 0x7F lands here. The
  // other 31 spare bytes must keep their fill.
  EXPECT_EQ(spare[0], 0x7F);
  for (int i = 1; i < 32; ++i) EXPECT_EQ(spare[i], 0) << i;
}

TEST(SilenceTest, ImageWithNoAudiblePassHoldsTheSilenceValue) {
  for (const TTGResolution r : {tg16Bit, tg8Bit}) {
    TToneGen g(nullptr);
    Apply({440, 10, tgSine, r, tgHiQ, false}, g);
    g.SetAMParameter(tgAMLevel1, 100, 0.5f, tgSine);  // takes all 100 percent ...
    g.SetAMUseMultiplier(false);                       // ... at 0.5 Hz, which truncates to 0
    Build(g);
    // Silence is the middle of the range, which for unsigned 8-bit samples is 0x80 and not zero.
    const uint8_t silence = r == tg16Bit ? 0x00 : 0x80;
    const std::vector<uint8_t> image = Image(g);
    int loud = 0;
    // Runs from the end of the header to the end of the image, so the spare bytes must hold the
    // silence value as well.
    for (size_t i = 44; i < image.size(); ++i) loud += image[i] != silence;
    EXPECT_EQ(loud, 0) << "resolution " << int{r};
  }
}

// ---- Partials ---------------------------------------------------------------

// A generator whose partial rows are set without checks.
struct Row {
  int16_t amplitude;
  float frequency;
  TTGWave waveform;
};

// Entry k goes to row k, and rows beyond the list keep amplitude 0 and add nothing. SetAMParameter
// stores values as given, which the tests with 200 or -100 percent need.
void SetRows(TToneGen& g, const std::vector<Row>& rows) {
  for (size_t k = 0; k < rows.size(); ++k)
    g.SetAMParameter(static_cast<TTGAMLevel>(k), rows[k].amplitude, rows[k].frequency, rows[k].waveform);
}

// Each pass is truncated before it is added, so the lowest sample is -22936 - 9830 = -32766 and
// not -32767.
TEST(PartialTest, ThirtyPercentAtHalfTheFrequencyLeavesSeventyToTheTone) {
  TToneGen g(nullptr);
  Apply({440, 100, tgSquare, tg16Bit, tgHiQ, false}, g);
  SetRows(g, {{30, 0.5f, tgSquare}});
  Build(g);
  // Tone: 70 percent, LowLevel -22936.9, top 22936.9, half cycle 109, cycles
  // from 0 and 218. Partial: 220 Hz, 30 percent, -9830.1 / 9830.1, half 218.
  EXPECT_EQ(Sample16(g, 0), -22936 - 9830);
  EXPECT_EQ(Sample16(g, 108), -22936 - 9830);
  EXPECT_EQ(Sample16(g, 109), 22936 - 9830);
  EXPECT_EQ(Sample16(g, 217), 22936 - 9830);
  // Both squares flip here: the tone starts its second cycle low while the partial enters its
  // upper half.
  EXPECT_EQ(Sample16(g, 218), -22936 + 9830);
  EXPECT_EQ(Sample16(g, 327), 22936 + 9830);
}

TEST(PartialTest, SinePassesAddUp) {
  // Tone alone at 70 percent (a silent row takes 30), partial alone at 30
  // percent (a silent row takes the other 70), both together.
  auto build = [](const std::vector<Row>& rows) {
    TToneGen g(nullptr);
    // With the multiplier off, the row frequencies are in hertz. A row at 0 Hz makes no sound, but
    // its amplitude still counts in the sum, and that is how a share is taken away silently.
    g.SetAMUseMultiplier(false);
    SetRows(g, rows);
    EXPECT_TRUE(g.Prepare());
    return Samples16(g, 0, 9600);
  };
  const std::vector<int> tone = build({{30, 0.0f, tgSine}});
  const std::vector<int> partial = build({{30, 220.0f, tgSine}, {70, 0.0f, tgSine}});
  const std::vector<int> both = build({{30, 220.0f, tgSine}});
  EXPECT_EQ(tone[1], 660) << "Trunc(sin(2pi/218) / 2 * 45873.8)";
  int mismatches = 0;
  // The comparison is exact because each pass is truncated on its own, so building passes together
  // or apart gives the same sum.
  for (size_t i = 0; i < both.size(); ++i) mismatches += both[i] != tone[i] + partial[i];
  EXPECT_EQ(mismatches, 0);

  // The multiplier 0.5 of 440 Hz is the same 220 Hz.
  TToneGen multiplied(nullptr);
  SetRows(multiplied, {{30, 0.5f, tgSine}});
  Build(multiplied);
  EXPECT_EQ(Samples16(multiplied, 0, 9600), both);
}

// The rows add up to 120 percent. Row 0 becomes 80 x 100 / 120 = 66 and row 1 becomes 33, while
// the tone's share of -20 gives it no pass.
TEST(PartialTest, PartialsOverAHundredShareItAndSilenceTheTone) {
  TToneGen g(nullptr);
  Apply({440, 10, tgSquare, tg16Bit, tgHiQ, false}, g);
  SetRows(g, {{80, 1.0f, tgSquare}, {40, 1.0f, tgSquare}});
  Build(g);
  // 66 and 33 percent: -21626.22 and -10813.11; the tone would add its own.
  EXPECT_EQ(Sample16(g, 0), -21626 - 10813);
  EXPECT_EQ(Sample16(g, 109), 21626 + 10813);
}

// Builds the partial once through the multiplier and once directly in hertz at the clamped
// frequency; equal images show that the clamp took effect. Just the multiplied generator is in the
// designing state, so the boxes come from it.
TEST(PartialTest, MultipliedFrequencyIsClampedLikeTheToneFrequency) {
  struct Case {
    int16_t frequency;
    float multiplier;
    float hz;  // the same partial given in Hz
    const char* message;
  };
  const Case cases[] = {
      {10000, 4.0f, 20000.0f, "Value must be between 20 and 20000"},
      {440, 0.01f, 20.0f, "Value must be between 20 and 20000"},
      {20000, 1e30f, 20000.0f, "Value must be between 20 and 20000"},
      {20000, std::numeric_limits<float>::infinity(), 20000.0f, "Value must be between 20 and 20000"},
      {440, -3.0f, 20.0f, "Value must be between 20 and 20000"},
      {440, 2.5f, 1100.0f, nullptr},
      {440, std::numeric_limits<float>::quiet_NaN(), 0.0f, nullptr},  // no frequency: silent
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.frequency << " x " << c.multiplier);
    platform::testing::RecordingDialogs dialogs;
    platform::SetDialogBackend(&dialogs);
    TToneGen multiplied(nullptr), inHz(nullptr);
    for (TToneGen* g : {&multiplied, &inHz}) Apply({c.frequency, 20, tgSquare, tg16Bit, tgHiQ, false}, *g);
    SetRows(multiplied, {{100, c.multiplier, tgSquare}});
    SetRows(inHz, {{100, c.hz, tgSquare}});
    // Row 1 keeps its default multiplier 1.0, which never clamps.
    multiplied.SetDesigning(true);
    Build(multiplied);
    inHz.SetAMUseMultiplier(false);
    Build(inHz);
    EXPECT_EQ(Image(multiplied), Image(inHz));
    std::vector<std::string> texts;
    for (const auto& box : dialogs.boxes) texts.push_back(box.text);
    // Withdrawn inside the loop, since the recorder is local to one round. The texts were copied
    // out first.
    platform::SetDialogBackend(nullptr);
    if (c.message == nullptr) {
      EXPECT_TRUE(texts.empty());
    } else {
      // Searches instead of counting: at 10000 Hz the silent rows from multiplier 2.5 upward also
      // exceed 20000 and add boxes of their own.
      EXPECT_NE(std::find(texts.begin(), texts.end(), c.message), texts.end());
    }
  }
}

// All amplitudes are 0, yet the multiplied frequencies are still checked. Row 1 gives 20 x 1.0 =
// 20, which is on the limit and raises nothing.
TEST(PartialTest, EverySilentPartialStillChecksItsMultipliedFrequency) {
  platform::testing::RecordingDialogs dialogs;
  platform::SetDialogBackend(&dialogs);
  TToneGen g(nullptr);
  g.SetFrequency(20);  // the default multiplier 0.5 gives 10 Hz
  g.SetDesigning(true);
  Build(g);
  platform::SetDialogBackend(nullptr);
  ASSERT_EQ(dialogs.boxes.size(), 1u) << "only row 0 (0.5) falls out of range";
  EXPECT_EQ(dialogs.boxes[0].text, "Value must be between 20 and 20000");
}

// The row takes all 100 percent, so the tone is out of the picture. Frame 0 is the low half of the
// square, -32767, if the pass ran, and 0 if it was skipped. 32767.9 still fits after truncation,
// 32768 does not.
TEST(PartialTest, FrequencyInHzIsTruncatedAndSilentWhenItDoesNotFit) {
  struct Case {
    float hz;
    bool audible;
  };
  const Case cases[] = {
      {0.5f, false},
      {1.0f, true},
      {1.9f, true},
      {32767.0f, true},
      {32767.9f, true},
      {32768.0f, false},
      {1e9f, false},
      {-5.0f, false},
      {std::numeric_limits<float>::infinity(), false},
      {-std::numeric_limits<float>::infinity(), false},
      {std::numeric_limits<float>::quiet_NaN(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hz);
    TToneGen g(nullptr);
    g.SetAMUseMultiplier(false);
    SetRows(g, {{100, c.hz, tgSquare}});
    Build(g);
    EXPECT_EQ(Sample16(g, 0), c.audible ? -32767 : 0);
  }
}

// One cycle is 96000 frames and its low half 48000, so the 9600 frames of the default image end
// long before the step.
TEST(PartialTest, OneHertzSquareStaysInItsLowHalf) {
  TToneGen g(nullptr);
  g.SetAMUseMultiplier(false);
  SetRows(g, {{100, 1.0f, tgSquare}});
  Build(g);
  EXPECT_EQ(Runs(Samples16(g, 0, 9600)), (std::vector<SampleRun>{{-32767, 9600}}));
}

TEST(PartialTest, TriangleWithoutAHalfCycleStaysAtTheBottom) {
  // 30000 Hz at 44100 Hz: 1.47 frames a cycle, half cycle Trunc(1.97) div 2 = 0.
  TToneGen g(nullptr);
  Apply({440, 10, tgSine, tg16Bit, tgLoQ, false}, g);
  g.SetAMUseMultiplier(false);
  // Every cycle here lasts one or two frames and begins at the bottom. In a two-frame cycle the
  // second frame is already on the falling side, where the level is held at the bottom.
  SetRows(g, {{100, 30000.0f, tgTriangle}});
  Build(g);
  EXPECT_EQ(Runs(Samples16(g, 0, 441)), (std::vector<SampleRun>{{-32767, 441}}));
}

TEST(PartialTest, UncheckedAmplitudesWrapInsteadOfSaturating) {
  // Row 0 at 200 percent with row 1 at -100: the sum stays 100, so row 0 is
  // not scaled down, and its square bottom -65534 wraps.
  struct Case {
    TTGResolution resolution;
    int expected;  // frame 0
  };
  // The bottom at 16 bits is -65534, which modulo 65536 is 2. At 8 bits it is 128 - 254 = -126,
  // which modulo 256 is 130.
  for (const Case& c : {Case{tg16Bit, 2}, Case{tg8Bit, 130}}) {
    TToneGen g(nullptr);
    Apply({440, 10, tgSine, c.resolution, tgHiQ, false}, g);
    SetRows(g, {{200, 1.0f, tgSquare}, {-100, 1.0f, tgSquare}});
    Build(g);
    EXPECT_EQ(c.resolution == tg16Bit ? Sample16(g, 0) : DataByte(g, 0), c.expected);
  }
}

// The share is 262244 percent, and multiplied by the 16-bit span of 65534 it no longer fits in 32
// bits. The check is on the size, 960 stereo frames of 4 bytes, and not on the wrapped samples.
TEST(PartialTest, ToneAboveAHundredPercentDoesNotOverflow) {
  // Rows summing far below zero give the tone a huge share: 100 + 8 * 32768.
  TToneGen g(nullptr);
  Apply({440, 10, tgNoise, tg16Bit, tgHiQ, true}, g);
  std::vector<Row> rows(8, Row{-32768, 1.0f, tgSine});
  SetRows(g, rows);
  Build(g);
  EXPECT_EQ(g.DataBufferSize(), 3840 + 76);
}

// ---- Build life cycle ---------------------------------------------------------

TEST(BuildTest, SuccessfulPlainBuildMakesTheImageCurrent) {
  TToneGen g(nullptr);
  // A build without the envelope lowers the wave and plain flags and leaves the envelope flag
  // raised.
  EXPECT_TRUE(ToneGenTestAccess::SynthesizeWave(g, false));
  EXPECT_FALSE(g.WaveStale());
  EXPECT_TRUE(g.EnvelopeStale());
  EXPECT_FALSE(g.PlainStale());
}

// Counts calls of the failing allocator; FailAllocations sets it back to zero.
int g_allocations = 0;
void* FailingAllocate(size_t) {
  ++g_allocations;
  return nullptr;
}

class AllocationFailureTest : public ::testing::Test {
 protected:
  // Null brings back the normal allocator. Doing it here covers a test that ends early, as the
  // setting would otherwise reach later tests.
  void TearDown() override { SetImageAllocator(nullptr); }
  void FailAllocations() {
    // Static because the allocator is handed over by address and stays in use after this function
    // returns.
    static const ImageAllocator failing{FailingAllocate, std::free};
    g_allocations = 0;
    SetImageAllocator(&failing);
  }
};

TEST_F(AllocationFailureTest, LeavesNoImageAndTheFlagsAsTheyWere) {
  TToneGen g(nullptr);
  Build(g);
  // Raises the wave flag again, so that the next Prepare has to build and therefore to allocate.
  g.SetFrequency(1000);
  FailAllocations();
  SetRandSeed(77);
  EXPECT_FALSE(g.Prepare());
  // One attempt and no retry.
  EXPECT_EQ(g_allocations, 1);
  EXPECT_EQ(g.GetDataBuffer(), nullptr) << "the old image is gone";
  EXPECT_EQ(g.DataBufferSize(), 0);
  EXPECT_TRUE(g.WaveStale());
  EXPECT_TRUE(g.EnvelopeStale());
  // Still lowered from the first build, although the buffer is gone: a failed build leaves the
  // flags as it found them, so a null buffer has to be checked for separately.
  EXPECT_FALSE(g.PlainStale());
  EXPECT_EQ(RandSeed(), 77u);
  SetImageAllocator(nullptr);
  // The wave flag stayed raised, so the same generator builds normally once memory can be had
  // again.
  EXPECT_TRUE(g.Prepare());
  EXPECT_FALSE(g.WaveStale());
}

}  // namespace
