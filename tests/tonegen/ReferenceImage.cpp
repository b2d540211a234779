// The frame-by-frame build: one oscillator per pass advancing frame by frame,
// and the envelope's five phases walked frame by frame.
#include "tests/tonegen/ReferenceImage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Rounds toward zero, so -22936.9 becomes -22936 and not -22937. The expected samples depend on
// this for negative levels.
int64_t Trunc(long double x) { return static_cast<int64_t>(x); }
// Sums are worked out in long double and rounded to double where they are kept. Dropping the
// rounding, or doing the sums in double, can shift a level across a whole number and change a
// sample.
double Keep(long double x) { return static_cast<double>(x); }

// The rate is held in hundreds of hertz, 960 or 441, so that the size can be worked out in
// integers. The silence value is the centre of the sample range: 128 for unsigned 8-bit, 0 for
// signed 16-bit.
struct Format {
  bool is16Bit;
  bool stereo;
  int32_t rate100;
  double silence;
};

// The generator's own sequence, seeded with 1 for every build.
struct Lcg {
  uint32_t state = 1;
  // The high half of the 64-bit product scales the state to 0..n-1. From seed 1 the first state is
  // 134775814; with n = 255 the result is 8, which at low level -127 and centre 128 gives byte 9.
  uint32_t Draw(uint32_t n) {
    state = state * 134775813u + 1u;
    return static_cast<uint32_t>((uint64_t{state} * n) >> 32);
  }
};

class Oscillator {
 public:
  // `thousandths` of a hertz above `frequency`: the rate over the exact
  // frequency, both in thousandths, one rounding.
  Oscillator(int32_t amplitude, int16_t frequency, uint8_t waveform, const Format& f, int16_t thousandths = 0)
      : kind_(std::min<uint8_t>(waveform, tgNoise)) {
    span_ = Keep(static_cast<long double>(int64_t{amplitude} * (f.is16Bit ? 65534 : 254)) / 100);
    low_ = Keep(static_cast<long double>(int64_t{amplitude} * (f.is16Bit ? -32767 : -127)) / 100);
    spc_ = Keep(static_cast<long double>(int64_t{f.rate100} * 100 * 1000) /
                static_cast<long double>(int64_t{frequency} * 1000 + thousandths));
    length_ = Trunc(spc_);
    half_ = Trunc(static_cast<long double>(spc_) + 0.5L) / 2;
    if (kind_ == tgSine) step_ = Keep(6.283185307179586477L / length_);
    if (kind_ == tgSquare) span_ = Keep(static_cast<long double>(span_) / 2);
    if (kind_ == tgTriangle) inc_ = half_ > 0 ? Keep(static_cast<long double>(span_) / half_) : span_;
    if (kind_ == tgSawtooth) inc_ = Keep(static_cast<long double>(span_) / length_);
    acc_ = low_;
  }

  double Level(Lcg& random) {
    switch (kind_) {
      case tgSine:
        return static_cast<double>(Trunc(std::sin(static_cast<long double>(j_) * step_) / 2 * span_));
      case tgSquare:
        return j_ < half_ ? low_ : span_;
      case tgTriangle: {
        const auto level = static_cast<double>(Trunc(acc_));
        acc_ = Keep(j_ < half_ ? static_cast<long double>(acc_) + inc_ : static_cast<long double>(acc_) - inc_);
        // Stops the falling side at the bottom level, where accumulated rounding or a zero half
        // cycle would carry it below.
        if (j_ >= half_ && !(acc_ >= low_)) acc_ = low_;
        return level;
      }
      case tgSawtooth: {
        const auto level = static_cast<double>(Trunc(acc_));
        acc_ = Keep(static_cast<long double>(acc_) + inc_);
        return level;
      }
      default:
        return Keep(static_cast<long double>(random.Draw(static_cast<uint32_t>(Trunc(span_ + 1.0L)))) + low_);
    }
  }

  // Cycle n ends at the truncated product of n and the exact cycle length, so the fraction is not
  // lost over time. At 218.18 frames, cycles 1 to 5 take 218 frames and cycle 6 takes 219.
  void Advance() {
    if (++j_ < length_) return;
    j_ = 0;
    acc_ = low_;
    ++n_;
    const long double s = spc_;
    length_ = Trunc(n_ * s - Trunc((n_ - 1) * s));
  }

 private:
  uint8_t kind_;
  double span_, low_, spc_, step_ = 0, inc_ = 0, acc_;
  int64_t length_, half_, j_ = 0, n_ = 1;
};

// Adds one pass onto what is already in the data, wrapping on overflow. The oscillator is a
// private copy, but the random sequence is shared by reference, so the order of noise passes
// matters. With an odd size the last 16-bit frame ends one byte past it, in the spare bytes.
void MixPass(Oscillator osc, const Format& f, uint8_t* data, int32_t size, Lcg& random) {
  for (int32_t offset = 0; offset < size; osc.Advance()) {
    // The centre is added before truncating. An 8-bit square at 70 percent has low level -88.9,
    // and 128 - 88.9 gives 39, where truncating first would give 40.
    const auto v = static_cast<uint32_t>(Trunc(Keep(static_cast<long double>(f.silence) + osc.Level(random))));
    uint8_t* p = data + offset;
    if (f.is16Bit) {
      const uint32_t mixed = (uint32_t{p[0]} | uint32_t{p[1]} << 8) + v;
      p[0] = p[f.stereo ? 2 : 0] = static_cast<uint8_t>(mixed);
      p[1] = p[f.stereo ? 3 : 1] = static_cast<uint8_t>(mixed >> 8);
      offset += f.stereo ? 4 : 2;
    } else {
      // The byte already holds the centre value and v brings it again, so 128 is taken off once.
      p[0] = p[f.stereo ? 1 : 0] = static_cast<uint8_t>(p[0] + v - 128u);
      offset += f.stereo ? 2 : 1;
    }
  }
}

// Returns 0 for a pass that is to be skipped. In hertz the range test comes before the cast, and
// NaN fails it. As a multiplier the product is clamped: 440 x 0.01 is 4.4 and becomes 20, and
// infinity becomes 20000.
int16_t PassFrequency(const TToneGen& g, int row) {
  const float value = g.AMFrequencies(row);
  if (!g.AMUseMultiplier()) return value >= 1.0f && value < 32768.0f ? static_cast<int16_t>(value) : 0;
  const long double product = static_cast<long double>(g.Frequency()) * value;
  if (std::isnan(product)) return 0;
  const long double whole = std::trunc(product);
  return whole < 20 ? 20 : whole > 20000 ? 20000 : static_cast<int16_t>(whole);
}

// ---- The envelope, frame by frame ------------------------------------------

int32_t Left(const uint8_t* data, int64_t frame, bool is16, int frameBytes) {
  const uint8_t* p = data + frame * frameBytes;
  return is16 ? static_cast<int16_t>(static_cast<uint16_t>(p[0] | p[1] << 8)) : p[0] - 128;
}

void SetFrame(uint8_t* data, int64_t frame, bool is16, int frameBytes, int32_t v) {
  uint8_t* p = data + frame * frameBytes;
  for (int i = 0; i < frameBytes; i += is16 ? 2 : 1) {
    if (is16) {
      p[i] = static_cast<uint8_t>(v);
      p[i + 1] = static_cast<uint8_t>(v >> 8);
    } else {
      p[i] = static_cast<uint8_t>(v + 128);
    }
  }
}

int32_t Scaled(int64_t product, double factor) {
  return static_cast<int32_t>(static_cast<long double>(product) * static_cast<long double>(factor));
}

void Envelope(const TToneGen& g, uint8_t* data, int32_t size) {
  const bool is16 = g.Resolution() == tg16Bit;
  const int frameBytes = (is16 ? 2 : 1) * (g.Stereo() ? 2 : 1);
  // Counts whole frames: 1323 bytes of 16-bit mono are 661 frames, and the half frame after them
  // is not scaled.
  const int64_t frames = size / frameBytes;
  int32_t a = g.Attack(), h = g.Hold(), d = g.Decay(), r = g.Release();
  // Shares above 100 are scaled down and release takes the rounding remainder. Shares 100, 50, 40
  // and 30 add up to 220 and become 45, 22, 18 and 15.
  if (const int32_t sum = a + h + d + r; sum > 100) {
    a = 100 * a / sum;
    h = 100 * h / sum;
    d = 100 * d / sum;
    r = 100 - a - h - d;
  }
  const int32_t ss = 100 - (a + h + d + r);
  const auto length = [&](int32_t share) { return int64_t{share} * size / (frameBytes * 100); };
  const double sustain = Keep(static_cast<long double>(g.Sustain()) / 100);
  int64_t p = 0;
  // Walks frames p..p+L (stopping at the data's end) with v(k, s).
  const auto walk = [&](int64_t L, auto law) {
    for (int64_t k = 0; k <= L && p + k < frames; ++k)
      SetFrame(data, p + k, is16, frameBytes, law(k, Left(data, p + k, is16, frameBytes)));
    p += L + 1;
  };
  if (const int64_t L = length(a); L > 0) {
    const double f = Keep(1.0L / L);
    walk(L, [&](int64_t k, int32_t s) { return Scaled(k * s, f); });
  }
  if (const int64_t L = length(h); L > 0) walk(L, [](int64_t, int32_t s) { return s; });
  if (const int64_t L = length(d); L > 0) {
    const double f = Keep((static_cast<long double>(100 - g.Sustain()) / L) / 100);
    walk(L, [&](int64_t k, int32_t s) { return s - Scaled(k * s, f); });
  }
  // Without a release, sustain runs to the end of the data instead of its computed length.
  if (ss > 0) walk(r > 0 ? length(ss) : frames - p, [&](int64_t, int32_t s) { return Scaled(s, sustain); });
  // Release takes whatever frames remain, falling from the sustain level. Its last frame has k = L
  // - 1 and so still keeps one L-th of that level.
  if (const int64_t L = frames - p; r > 0 && L > 0) {
    const double f = Keep(static_cast<long double>(sustain) / L);
    walk(L, [&](int64_t k, int32_t s) { return Scaled((L - k) * s, f); });
  }
}

}  // namespace

std::vector<uint8_t> ReferenceImage(const TToneGen& g, bool withEnvelope) {
  const Format f{g.Resolution() == tg16Bit, static_cast<bool>(g.Stereo()), g.Quality() == tgHiQ ? 960 : 441,
                 g.Resolution() == tg16Bit ? 0.0 : 128.0};
  int64_t size64 = (f.is16Bit ? 2 : 1) * int64_t{g.Duration()} * f.rate100 / 10;
  const auto size = static_cast<int32_t>(f.stereo ? 2 * size64 : size64);
  std::vector<uint8_t> image(static_cast<size_t>(size) + 76, f.is16Bit ? 0x00 : 0x80);
  TWaveHeader header;
  WriteWaveHeader(f.stereo, f.is16Bit, g.Quality() == tgHiQ, size, header);
  EncodeWaveHeader(header, image.data());

  int32_t sum = 0;
  for (int k = 0; k < kPartialRows; ++k) sum += g.AMAmplitudes(k);
  Lcg random;
  uint8_t* data = image.data() + 44;
  if (100 - sum > 0) MixPass(Oscillator(100 - sum, g.Frequency(), g.Waveform(), f, g.FrequencyThousandths()), f, data, size, random);
  for (int k = 0; k < kPartialRows; ++k) {
    const int32_t amplitude = sum > 100 ? g.AMAmplitudes(k) * 100 / sum : g.AMAmplitudes(k);
    const int16_t frequency = PassFrequency(g, k);
    if (amplitude > 0 && frequency > 0)
      MixPass(Oscillator(amplitude, frequency, g.AMWaveforms(k), f), f, data, size, random);
  }
  if (withEnvelope) Envelope(g, data, size);
  return image;
}
