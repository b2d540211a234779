// The fast build against the frame-by-frame one: the same image, byte for
// byte, over named settings and a table of random ones; and the integer cycle
// boundaries against the extended product they stand for. The envelope's
// kernels and the images are checked under every instruction set the engine
// has kernels for; one this processor lacks is reported as skipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/tonegen/ImageSamples.h"
#include "tests/tonegen/ReferenceImage.h"
#include "tonegen/ToneGen.h"
#include "tonegen/ToneSettings.h"
#include "tonegen/engine/CycleBounds.h"
#include "tonegen/engine/EnvelopeFixedGain.h"
#include "tonegen/engine/EnvelopeGain.h"
#include "tonegen/engine/Extended.h"
#include "tonegen/engine/Isa.h"

// Names the instruction set in test output (found by argument lookup).
void PrintTo(Isa isa, std::ostream* out) { *out << IsaName(isa); }

namespace {

// A suite run once for each instruction set, skipped where the processor
// lacks it.
class EveryIsa : public ::testing::TestWithParam<Isa> {
 protected:
  void SetUp() override {
    if (!IsaSupported(GetParam())) GTEST_SKIP() << "this processor has no " << IsaName(GetParam());
  }
};

std::string IsaTestName(const ::testing::TestParamInfo<Isa>& info) {
  switch (info.param) {
    case Isa::Portable: return "Portable";
    case Isa::Sse2: return "Sse2";
    case Isa::Avx2: return "Avx2";
    default: return "Avx512";
  }
}

// ---- Cycle boundaries ----------------------------------------------------------

int64_t ExtendedEnd(int64_t n, double spc) { return static_cast<int64_t>(n * static_cast<long double>(spc)); }

TEST(CycleBoundsTest, EqualTheTruncatedExtendedProduct) {
  std::vector<double> lengths;
  for (int f = 1; f <= 32767; f += 7) lengths.push_back(96000.0 / f), lengths.push_back(44100.0 / f);
  // Just below and above whole and half numbers, where the extended product
  // rounds onto or off a whole number.
  for (const double whole : {2.0, 3.0, 5.0, 9.5, 10.0, 64.0, 441.0, 4800.0, 96000.0}) {
    double below = whole, above = whole;
    for (int i = 0; i < 12; ++i) {
      below = std::nextafter(below, 0.0);
      above = std::nextafter(above, 1e9);
      lengths.push_back(below);
      lengths.push_back(above);
    }
  }
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> anyLength(1.3, 96000.0);
  for (int i = 0; i < 2000; ++i) lengths.push_back(anyLength(random));

  std::uniform_int_distribution<int64_t> anyCycle(0, 4'000'000);
  int mismatches = 0;
  for (const double spc : lengths) {
    const CycleBounds bounds(spc);
    std::vector<int64_t> cycles;
    for (int64_t n = 0; n < 200; ++n) cycles.push_back(n);
    for (int i = 0; i < 200; ++i) cycles.push_back(anyCycle(random));
    for (const int64_t n : cycles) {
      if (bounds.End(n) != ExtendedEnd(n, spc) && ++mismatches <= 5)
        ADD_FAILURE() << "S = " << spc << " (" << std::hexfloat << spc << std::defaultfloat << "), n = " << n
                      << ": " << bounds.End(n) << " instead of " << ExtendedEnd(n, spc);
    }
    CycleBounds::Cursor cursor;
    for (int64_t n = 1; n <= 300; ++n) {
      const int64_t end = bounds.Next(cursor);
      if (end != ExtendedEnd(n, spc) && ++mismatches <= 5)
        ADD_FAILURE() << "S = " << spc << ", stepping to n = " << n << ": " << end;
    }
  }
  EXPECT_EQ(mismatches, 0);
}

// The inverse of an odd number modulo 2^64 (Newton's iteration).
uint64_t OddInverse(uint64_t n) {
  uint64_t x = n;
  for (int i = 0; i < 6; ++i) x *= 2 - n * x;
  return x;
}

TEST(CycleBoundsTest, WhereTheExtendedProductRoundsOntoAWholeNumber) {
  // S = M / 2^49 with n * M = -1 modulo 2^49: n * S lies 2^-49 below a whole
  // number, closer than the extended product can tell, so Trunc of the
  // extended product is one more than the exact whole part.
  for (const int64_t n : {4097, 300001, 3000001}) {
    const uint64_t mask = (uint64_t{1} << 49) - 1;
    const uint64_t mantissa = ((0 - OddInverse(static_cast<uint64_t>(n))) & mask) + (uint64_t{8} << 49);
    const double spc = std::ldexp(static_cast<double>(mantissa), -49);
    const auto exact = static_cast<int64_t>((static_cast<unsigned __int128>(n) * mantissa) >> 49);
    ASSERT_EQ(ExtendedEnd(n, spc), exact + 1) << "n = " << n << ": the case must round up";
    const CycleBounds bounds(spc);
    EXPECT_EQ(bounds.End(n), exact + 1) << "n = " << n;
    EXPECT_EQ(bounds.End(n - 1), ExtendedEnd(n - 1, spc)) << "n = " << n;
    CycleBounds::Cursor cursor;
    while (cursor.cycle < n - 1) bounds.Next(cursor);
    EXPECT_EQ(bounds.Next(cursor), exact + 1) << "stepping to n = " << n;
    EXPECT_EQ(bounds.Next(cursor), ExtendedEnd(n + 1, spc)) << "stepping past n = " << n;
  }
}

// ---- Envelope gains -------------------------------------------------------------

using EnvelopeGainTest = EveryIsa;

TEST_P(EnvelopeGainTest, BlocksEqualTheTruncatedExtendedProduct) {
  // Factors as the envelope forms them: 1/L, the decay's, the sustain's and
  // the release's; coefficients k, 1 and L - k.
  std::mt19937_64 random(11);
  const auto pick = [&](int64_t low, int64_t high) { return std::uniform_int_distribution<int64_t>(low, high)(random); };
  int mismatches = 0;
  for (int round = 0; round < 3000; ++round) {
    const int64_t L = pick(1, 3'200'000);
    const int64_t sustain = pick(0, 100);
    const double sustainFactor = static_cast<double>(static_cast<long double>(sustain) / 100);
    const double factors[] = {static_cast<double>(1.0L / L),
                              static_cast<double>((static_cast<long double>(100 - sustain) / L) / 100),
                              sustainFactor, static_cast<double>(static_cast<long double>(sustainFactor) / L)};
    const double factor = factors[round % 4];
    const int64_t step = round % 4 == 2 ? 0 : round % 4 == 3 ? -1 : 1;
    const int64_t c0 = step == 0 ? 1 : pick(step < 0 ? kGainBlock : 0, L);
    int32_t s[kGainBlock];
    for (int i = 0; i < kGainBlock; ++i) {
      // Whole multiples of small numbers make products land on whole numbers.
      const int32_t base = static_cast<int32_t>(pick(-32768, 32767));
      s[i] = i % 3 == 0 ? base / 20 * 20 : i % 3 == 1 ? base : static_cast<int32_t>(L % 32768);
    }
    const Gain gain(factor, std::max(c0, c0 + step * kGainBlock), GetParam());
    int32_t t[kGainBlock];
    ScaleBlock(s, c0, step, gain, t);
    for (int i = 0; i < kGainBlock; ++i) {
      const int64_t product = (c0 + step * i) * s[i];
      const auto expected = static_cast<int32_t>(static_cast<long double>(product) * static_cast<long double>(factor));
      if (t[i] != expected && ++mismatches <= 5)
        ADD_FAILURE() << product << " x " << std::hexfloat << factor << std::defaultfloat << ": " << t[i]
                      << " instead of " << expected;
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST_P(EnvelopeGainTest, ProductsOnWholeNumbersTakeTheExtendedProduct) {
  // L * (1/L) and k * s * (1/L) with L dividing k * s: the double products
  // land on or next to whole numbers, where the extended one decides.
  int mismatches = 0;
  for (const int64_t L : {3, 7, 49, 441, 28800, 86400, 3'145'727}) {
    const double factor = static_cast<double>(1.0L / L);
    const Gain gain(factor, L, GetParam());
    int32_t s[kGainBlock], t[kGainBlock];
    for (int i = 0; i < kGainBlock; ++i) s[i] = (i % 2 ? -1 : 1) * static_cast<int32_t>(1 + i * 511);
    for (const int64_t c0 : {L - kGainBlock + 1, int64_t{0}}) {
      if (c0 < 0) continue;
      ScaleBlock(s, c0, 1, gain, t);
      for (int i = 0; i < kGainBlock; ++i) {
        const int64_t product = (c0 + i) * s[i];
        const auto expected = static_cast<int32_t>(static_cast<long double>(product) * static_cast<long double>(factor));
        mismatches += t[i] != expected;
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

INSTANTIATE_TEST_SUITE_P(Isas, EnvelopeGainTest, ::testing::ValuesIn(kEveryIsa), IsaTestName);

// ---- Fixed-point gains on 16-bit mono samples -------------------------------------------

// Scales `samples` (whole blocks, plus one spare block that must stay as it
// is) in place and checks every frame of the blocks done against the
// extended product; the text names the first wrong frame, empty if none.
std::string ScaleAndCheck(Isa isa, double factor, int64_t step, bool subtract, int64_t c0,
                          const std::vector<int16_t>& samples, int64_t* done = nullptr) {
  std::vector<uint8_t> bytes(2 * samples.size() + 1);
  uint8_t* data = bytes.data() + 1;  // samples need no alignment
  std::memcpy(data, samples.data(), 2 * samples.size());
  const FixedGain gain(factor, step, subtract, isa);
  if (!gain.Usable()) return "not usable";
  const int64_t blocks = static_cast<int64_t>(samples.size()) / kGainBlock - 1;
  const int64_t scaled = gain.Scale(data, blocks, c0);
  if (done != nullptr) *done = scaled;
  for (size_t i = 0; i < samples.size(); ++i) {
    int16_t got = 0;
    std::memcpy(&got, data + 2 * i, sizeof got);
    const int32_t s = samples[i];
    int32_t expected = s;
    if (static_cast<int64_t>(i) < scaled * kGainBlock) {
      const int64_t product = (c0 + step * static_cast<int64_t>(i)) * s;
      const auto v = static_cast<int32_t>(static_cast<long double>(product) * static_cast<long double>(factor));
      expected = subtract ? s - v : v;
    }
    if (got != expected) {
      std::ostringstream out;
      out << IsaName(isa) << ", factor " << std::hexfloat << factor << std::defaultfloat << ", step " << step
          << ", c0 " << c0 << (subtract ? ", subtracted" : "") << ": frame " << i << " (s = " << s << ") is " << got
          << " instead of " << expected;
      return out.str();
    }
  }
  return {};
}

// The kernels start at AVX2; below it no gain is usable and the envelope
// takes the general way.
TEST(FixedGainUseTest, IsUsableFromAvx2On) {
  for (const Isa isa : kEveryIsa) {
    if (!IsaSupported(isa)) continue;
    EXPECT_EQ(FixedGain(0.5, 0, false, isa).Usable(), isa >= Isa::Avx2) << IsaName(isa);
  }
}

using FixedGainTest = EveryIsa;

TEST_P(FixedGainTest, BlocksEqualTheTruncatedExtendedProduct) {
  const Isa isa = GetParam();
  // The envelope's factors and coefficients over runs of blocks, with
  // samples at the extremes, at zero and at multiples of small numbers
  // (products on or next to whole numbers).
  std::mt19937_64 random(13);
  const auto pick = [&](int64_t low, int64_t high) { return std::uniform_int_distribution<int64_t>(low, high)(random); };
  int failures = 0;
  for (int round = 0; round < 2000 && failures < 5; ++round) {
    const int64_t L = pick(5 * kGainBlock, 3'200'000);  // room for the blocks
    const int64_t sustain = pick(0, 100);
    const double sustainFactor = static_cast<double>(static_cast<long double>(sustain) / 100);
    const int law = round % 4;  // attack, decay, sustain, release
    const double factors[] = {static_cast<double>(1.0L / L),
                              static_cast<double>((static_cast<long double>(100 - sustain) / L) / 100),
                              sustainFactor, static_cast<double>(static_cast<long double>(sustainFactor) / L)};
    const int64_t step = law == 2 ? 0 : law == 3 ? -1 : 1;
    const int64_t blocks = pick(1, 4);
    const int64_t c0 = law == 2 ? 1 : law == 3 ? pick(blocks * kGainBlock, L) : pick(0, L - blocks * kGainBlock);
    std::vector<int16_t> samples(static_cast<size_t>((blocks + 1) * kGainBlock));
    for (size_t i = 0; i < samples.size(); ++i) {
      const auto any = static_cast<int16_t>(pick(-32768, 32767));
      const int16_t special[] = {-32768, 32767, 0, -1, static_cast<int16_t>(L % 32768)};
      samples[i] = i % 4 == 0 ? static_cast<int16_t>(any / 20 * 20) : i % 4 == 1 ? special[pick(0, 4)] : any;
    }
    const std::string error = ScaleAndCheck(isa, factors[law], step, law == 1, c0, samples);
    if (!error.empty() && ++failures) ADD_FAILURE() << error;
  }
}

TEST_P(FixedGainTest, ProductsNextToWholeNumbersAndGainsOfOne) {
  const Isa isa = GetParam();
  // Phase lengths L whose factor 1/L is a hair off in doubles, below and
  // above: k * L * (1/L) then lies a hair from the whole number k.
  std::vector<int64_t> lengths = {3'145'727};
  for (int64_t L = 200, below = 0, above = 0; below + above < 6; ++L) {
    const long double product = static_cast<long double>(L) * static_cast<double>(1.0L / L);
    if (product < 1 && below < 3) ++below, lengths.push_back(L);
    if (product > 1 && above < 3) ++above, lengths.push_back(L);
  }
  for (const int64_t L : lengths) {
    const double factor = static_cast<double>(1.0L / L);
    std::vector<int16_t> samples(3 * kGainBlock);
    for (size_t i = 0; i < samples.size(); ++i)
      samples[i] = static_cast<int16_t>((i % 2 ? -1 : 1) * (L <= 32767 ? L : 1 + static_cast<int64_t>(i) * 511));
    EXPECT_EQ(ScaleAndCheck(isa, factor, 1, false, 0, samples), "");
    EXPECT_EQ(ScaleAndCheck(isa, factor, 1, true, 0, samples), "");
    // Gains past 1 in the second block: it is left to the general path.
    int64_t done = -1;
    EXPECT_EQ(ScaleAndCheck(isa, factor, 1, false, L - 95, samples, &done), "");
    EXPECT_EQ(done, 1) << IsaName(isa) << ", L = " << L;
  }
  // f = M / 2^52 with s * M = -1 modulo 2^52: s * f lies 2^-52 below the
  // whole number k, closer than the extended product can tell, so it
  // rounds up and truncates to k, not k - 1.
  int cases = 0;
  for (int32_t s = 32767; s > 0 && cases < 200; s -= 2) {
    const uint64_t mask = (uint64_t{1} << 52) - 1;
    const uint64_t mantissa = (0 - OddInverse(static_cast<uint64_t>(s))) & mask;
    const double factor = std::ldexp(static_cast<double>(mantissa), -52);
    const auto k =
        static_cast<int32_t>((static_cast<unsigned __int128>(mantissa) * static_cast<unsigned>(s) + 1) >> 52);
    if (TruncatedExtended(s, factor) != k) continue;  // too small a k to round up
    ++cases;
    const std::vector<int16_t> samples(2 * kGainBlock, static_cast<int16_t>(s));
    EXPECT_EQ(ScaleAndCheck(isa, factor, 0, false, 1, samples), "");
  }
  EXPECT_EQ(cases, 200);
  // Sustain levels whose gains are whole multiples of 2^16, 1 itself
  // (left to the general path), and levels that are neither.
  std::vector<int16_t> samples(2 * kGainBlock);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>(-32768 + 1031 * static_cast<int>(i));
  for (const int sustain : {0, 25, 50, 75, 100, 37, 99}) {
    int64_t done = -1;
    const double factor = static_cast<double>(static_cast<long double>(sustain) / 100);
    EXPECT_EQ(ScaleAndCheck(isa, factor, 0, false, 1, samples, &done), "");
    EXPECT_EQ(done, sustain == 100 ? 0 : 1) << IsaName(isa) << ", sustain " << sustain;
  }
}

INSTANTIATE_TEST_SUITE_P(Isas, FixedGainTest, ::testing::Values(Isa::Avx2, Isa::Avx512), IsaTestName);

// ---- Images ------------------------------------------------------------------------

// A named case: the generator's settings, and whether the enveloped build
// makes the image.
struct Settings {
  std::string name;
  ToneSettings tone;
  bool envelope = false;
  int16_t thousandths = 0;  // of a hertz above the tone's frequency
};

std::string Describe(const Settings& s) {
  const ToneSettings& t = s.tone;
  std::ostringstream out;
  out << s.name << ": " << t.frequency << " Hz + " << s.thousandths << " mHz, " << t.duration << " ms, wave " << int{t.waveform}
      << (t.resolution == tg16Bit ? ", 16-bit" : ", 8-bit") << (t.quality == tgHiQ ? ", 96000" : ", 44100")
      << (t.stereo ? ", stereo" : ", mono") << (t.useMultiplier ? ", multipliers" : ", Hz");
  for (const ToneSettings::Partial& p : t.partials)
    if (p.amplitude != 0) out << " [" << p.amplitude << " " << p.frequency << " " << int{p.waveform} << "]";
  if (s.envelope)
    out << ", envelope " << t.attack << "/" << t.hold << "/" << t.decay << "/" << t.sustain << "/" << t.release;
  return out.str();
}

// Builds the image both ways; an empty text means they are equal.
std::string Compare(const Settings& s) {
  TToneGen g(nullptr);
  Apply(s.tone, g);
  g.SetFrequencyThousandths(s.thousandths);
  if (!(s.envelope ? g.PrepareADSR() : g.Prepare())) return "the build failed";
  const std::vector<uint8_t> fast = Image(g);
  const std::vector<uint8_t> reference = ReferenceImage(g, s.envelope);
  if (fast.size() != reference.size())
    return "size " + std::to_string(fast.size()) + " instead of " + std::to_string(reference.size());
  for (size_t i = 0; i < fast.size(); ++i)
    if (fast[i] != reference[i])
      return "byte " + std::to_string(i) + " is " + std::to_string(fast[i]) + " instead of " +
             std::to_string(reference[i]);
  return {};
}

// A tone's settings with no partials and no envelope.
Settings Tone(std::string name, int16_t frequency, int16_t duration, TTGWave waveform, TTGResolution resolution,
              TTGQuality quality, bool stereo) {
  Settings s;
  s.name = std::move(name);
  s.tone.frequency = frequency;
  s.tone.duration = duration;
  s.tone.waveform = waveform;
  s.tone.resolution = resolution;
  s.tone.quality = quality;
  s.tone.stereo = stereo;
  return s;
}

// Sets the first partial rows, in order.
void SetRows(Settings& s, std::initializer_list<ToneSettings::Partial> rows) {
  size_t k = 0;
  for (const ToneSettings::Partial& row : rows) s.tone.partials.at(k++) = row;
}

std::vector<Settings> NamedSettings() {
  std::vector<Settings> cases;
  for (const TTGWave wave : {tgSquare, tgSine})
    for (const int16_t hz : {9918, 152})
      for (const bool envelope : {false, true}) {
        Settings s = Tone("programme", hz, 3000, wave, tg16Bit, tgHiQ, false);
        s.envelope = envelope;
        cases.push_back(s);
      }
  Settings nine = Tone("nine passes", 440, 1000, tgSine, tg16Bit, tgHiQ, true);
  for (size_t k = 0; k < nine.tone.partials.size(); ++k) nine.tone.partials[k] = {10, static_cast<float>(k + 1) / 2.0f, tgSine};
  nine.envelope = true;
  cases.push_back(nine);
  Settings extremes = Tone("1 Hz and 32767 Hz partials", 20000, 50, tgTriangle, tg16Bit, tgLoQ, true);
  extremes.tone.useMultiplier = false;
  SetRows(extremes, {{30, 1.0f, tgSine}, {30, 32767.0f, tgTriangle}, {20, 29999.0f, tgSawtooth}, {10, 2.5f, tgSquare}});
  cases.push_back(extremes);
  Settings noise = Tone("three noise passes", 440, 37, tgNoise, tg8Bit, tgHiQ, false);
  SetRows(noise, {{20, 0.5f, tgNoise}, {20, 2.0f, tgSine}, {20, 1.5f, static_cast<TTGWave>(7)}});
  noise.envelope = true;
  cases.push_back(noise);
  // Fractional frequencies: cycles of fractional length, as a whole-hertz
  // tone whose rate does not divide by it has them.
  for (const TTGWave wave : {tgSine, tgSquare, tgTriangle, tgSawtooth})
    for (const TTGQuality quality : {tgHiQ, tgLoQ}) {
      Settings s = Tone("fractional", 880, 4000, wave, tg16Bit, quality, wave == tgTriangle);
      s.thousandths = 500;
      cases.push_back(s);
      s = Tone("fractional", 19999, 20, wave, tg8Bit, quality, false);
      s.thousandths = 999;
      s.envelope = true;
      cases.push_back(s);
    }
  Settings wrapping = Tone("unchecked amplitudes", 1234, 15, tgSquare, tg16Bit, tgLoQ, true);
  SetRows(wrapping, {{200, 1.0f, tgSawtooth}, {-100, 3.0f, tgSine}, {150, 0.25f, tgTriangle}});
  cases.push_back(wrapping);
  return cases;
}

// Random settings over every waveform, width, rate and channel count, with
// and without partials and envelope, and durations that give odd sizes.
std::vector<Settings> RandomSettings(int count) {
  std::mt19937 random(20240611);
  const auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  const auto chance = [&](int percent) { return pick(1, 100) <= percent; };
  std::vector<Settings> cases;
  for (int i = 0; i < count; ++i) {
    Settings s;
    s.name = "random " + std::to_string(i);
    ToneSettings& t = s.tone;
    t.frequency = static_cast<int16_t>(chance(20) ? pick(20, 200) : pick(20, 20000));
    t.duration = static_cast<int16_t>(chance(5) ? pick(300, 1500) : pick(10, 120));
    t.waveform = static_cast<TTGWave>(chance(3) ? pick(5, 255) : pick(0, 4));
    t.resolution = chance(50) ? tg16Bit : tg8Bit;
    t.quality = chance(50) ? tgHiQ : tgLoQ;
    t.stereo = chance(40);
    t.useMultiplier = chance(60);
    if (chance(60)) {
      for (size_t k = 0; k < t.partials.size(); ++k) {
        const bool audible = chance(50);
        const int16_t amplitude = static_cast<int16_t>(!audible ? 0 : chance(5) ? pick(-150, 250) : pick(1, 45));
        const float frequency = t.useMultiplier ? static_cast<float>(pick(1, 800)) / 100.0f
                                                : static_cast<float>(pick(1, 327670)) / 10.0f;
        t.partials[k] = {amplitude, frequency, static_cast<TTGWave>(chance(3) ? 9 : pick(0, 4))};
      }
    }
    s.envelope = chance(50);
    t.attack = static_cast<int16_t>(pick(0, 60));
    t.hold = static_cast<int16_t>(pick(0, 40));
    t.decay = static_cast<int16_t>(pick(0, 60));
    t.sustain = static_cast<int16_t>(pick(0, 100));
    t.release = static_cast<int16_t>(chance(20) ? 0 : pick(0, 60));
    cases.push_back(s);
  }
  return cases;
}

using FastBuildTest = EveryIsa;

TEST_P(FastBuildTest, NamedSettingsMatchTheFrameByFrameBuild) {
  const ScopedIsa isa(GetParam());
  for (const Settings& s : NamedSettings()) EXPECT_EQ(Compare(s), "") << Describe(s);
}

TEST_P(FastBuildTest, RandomSettingsMatchTheFrameByFrameBuild) {
  const ScopedIsa isa(GetParam());
  for (const Settings& s : RandomSettings(240)) EXPECT_EQ(Compare(s), "") << Describe(s);
}

INSTANTIATE_TEST_SUITE_P(Isas, FastBuildTest, ::testing::ValuesIn(kEveryIsa), IsaTestName);

}  // namespace
