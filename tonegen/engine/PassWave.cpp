// A pass's set-up and its levels by position in the cycle.
#include "tonegen/engine/PassWave.h"

#include <cmath>

#include "tonegen/Random.h"
#include "tonegen/Waveform.h"
#include "tonegen/engine/Extended.h"

namespace {

constexpr long double kTwoPi = 6.283185307179586477L;

}  // namespace

PassWave::PassWave(const PassSpec& pass, const SampleFormat& format)
    : kind_(pass.waveform <= tgNoise ? pass.waveform : uint8_t{tgNoise}) {
  const int64_t fullScale = format.is16Bit ? 65534 : 254;
  const int64_t bottom = format.is16Bit ? -32767 : -127;
  span_ = Keep(static_cast<long double>(pass.amplitude * fullScale) / 100);
  lowLevel_ = Keep(static_cast<long double>(pass.amplitude * bottom) / 100);
  // At least 44100 / 32767 frames: every cycle is one frame long or more.
  // The quotient is formed in thousandths of a hertz: both sides are whole
  // numbers held exactly, and the division rounds once, so with no
  // thousandths it is the very quotient of the rate by the whole hertz.
  const int64_t millihertz = int64_t{pass.frequency} * 1000 + pass.thousandths;
  samplesPerCycle_ = Keep(static_cast<long double>(int64_t{format.rate100} * 100000) / millihertz);
  const int64_t cycleLength = Trunc(samplesPerCycle_);
  halfCycle_ = Trunc(static_cast<long double>(samplesPerCycle_) + 0.5L) / 2;
  switch (kind_) {
    case tgSine:
      angleStep_ = Keep(kTwoPi / cycleLength);
      break;
    case tgSquare:
      span_ = Keep(static_cast<long double>(span_) / 2);  // now the top level
      break;
    case tgTriangle:
      // A half cycle of 0 frames (above 29400 Hz at 44100 Hz) has no rising
      // part: the accumulator only falls and stays clamped at the bottom.
      accumulator_ = lowLevel_;
      increment_ = halfCycle_ > 0 ? Keep(static_cast<long double>(span_) / halfCycle_) : span_;
      break;
    case tgSawtooth:
      accumulator_ = lowLevel_;
      increment_ = Keep(static_cast<long double>(span_) / cycleLength);
      break;
    default:  // noise: the frequency plays no part
      noiseRange_ = static_cast<uint32_t>(Trunc(static_cast<long double>(span_) + 1));
      break;
  }
}

double PassWave::NextLevel() {
  const int64_t position = position_++;
  switch (kind_) {
    case tgSine:
      return SineLevel(position);
    case tgSquare:
      return position < halfCycle_ ? lowLevel_ : span_;
    case tgTriangle: {
      const auto level = static_cast<double>(Trunc(accumulator_));
      if (position < halfCycle_) {
        accumulator_ = Keep(static_cast<long double>(accumulator_) + increment_);
      } else {
        accumulator_ = Keep(static_cast<long double>(accumulator_) - increment_);
        if (!(accumulator_ >= lowLevel_)) accumulator_ = lowLevel_;
      }
      return level;
    }
    default: {  // sawtooth
      const auto level = static_cast<double>(Trunc(accumulator_));
      accumulator_ = Keep(static_cast<long double>(accumulator_) + increment_);
      return level;
    }
  }
}

// Trunc(sin(angle) / 2 * Span) with the extended sine. The double sine is
// within a few units in the last place of it; when its product lies clearly
// between two whole numbers, both truncate alike and the slower extended
// sine is not needed. Within the margin (at angle 0, near the half cycle,
// and by chance) the extended expression decides.
double PassWave::SineLevel(int64_t position) const {
  const long double angle = static_cast<long double>(position) * angleStep_;
  const double estimate = std::sin(static_cast<double>(angle)) / 2 * span_;
  const double fraction = std::fabs(estimate - std::trunc(estimate));
  const double margin = (std::fabs(span_) + 1) * 1e-13;
  if (fraction > margin && fraction < 1 - margin) return static_cast<double>(Trunc(estimate));
  return static_cast<double>(Trunc(std::sin(angle) / 2 * span_));
}

double PassWave::NoiseLevel() const {
  return Keep(static_cast<long double>(Random(noiseRange_)) + lowLevel_);
}

uint32_t MixValue(const SampleFormat& format, double level) {
  const double sum = Keep(static_cast<long double>(format.silence) + level);
  return static_cast<uint32_t>(Trunc(sum));  // modulo 2^32
}
