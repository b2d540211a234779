// Fixed-point envelope gains on 16-bit mono samples: the set-up of a
// phase's gains, the blocks that fit them, and the frames the kernels leave
// to the extended product.
#include "tonegen/engine/EnvelopeFixedGain.h"

#include <bit>
#include <cmath>
#include <cstring>

FixedGain::FixedGain(double factor, int64_t step, bool subtract, Isa isa) : factor_(factor), step_(step) {
  if (isa < Isa::Avx2 || !IsaSupported(isa) || !(factor >= 0) || factor > 1 || step < -1 || step > 1) return;
  // F = factor * 2^32 = mantissa / 2^shift exactly; the shift is at least
  // 20 for factors up to 1, and at most 64 for factors down to 2^-43, far
  // below any the envelope forms.
  int exponent = 0;
  const double fraction = std::frexp(factor, &exponent);
  mantissa_ = static_cast<uint64_t>(std::ldexp(fraction, 53));
  shift_ = mantissa_ == 0 ? 64 : 21 - exponent;
  if (shift_ > 64) return;
  for (int i = 0; i < kGainBlock; ++i) {
    // i * mantissa < 2^59; the arithmetic shift is the floor.
    const int64_t scaled = i * step * static_cast<int64_t>(mantissa_);
    const int64_t floorStep = shift_ < 64 ? scaled >> shift_ : 0;
    if (floorStep < INT32_MIN || floorStep > INT32_MAX) return;
    if (i == kGainBlock - 1) lastStep_ = floorStep;
    steps_[Lane(isa, i)] = static_cast<int32_t>(floorStep);
  }
  stride_ = static_cast<unsigned __int128>(static_cast<__int128>(step * kGainBlock) * mantissa_) << (64 - shift_);
  // F a whole multiple of 2^16 (mantissa_ / 2^(shift_ + 16) whole)?
  const bool whole = mantissa_ == 0 || (shift_ + 16 < 64 && mantissa_ % (uint64_t{1} << (shift_ + 16)) == 0);
  kernel_ = KernelFor(isa, subtract, step != 0, whole);
  subtract_ = subtract;
}

int64_t FixedGain::Scale(uint8_t* samples, int64_t blocks, int64_t c0) const {
  if (kernel_ == nullptr || c0 < 0 || c0 > INT32_MAX || blocks <= 0) return 0;
  // Blocks that fit lie together: the gains move one way. From the first,
  // find the last (bisection on `fit` blocks fitting, `over` not).
  const auto fits = [&](int64_t block) {
    const int64_t c = c0 + step_ * kGainBlock * block;
    return c >= 0 && Fits(static_cast<int64_t>(Position(c) >> 64));
  };
  if (!fits(0)) return 0;
  int64_t fit = 1;
  if (!fits(blocks - 1)) {
    for (int64_t over = blocks - 1; over - fit > 0;) {
      const int64_t mid = fit + (over - fit) / 2;
      if (fits(mid)) fit = mid + 1;
      else over = mid;
    }
  } else {
    fit = blocks;
  }
  kernel_(*this, samples, fit, c0);
  return fit;
}

__attribute__((noinline, cold)) void FixedGain::Settle(uint8_t* samples, const int16_t* original, uint64_t unsettled,
                                                       int64_t c0) const {
  for (; unsettled != 0; unsettled &= unsettled - 1) {
    const int i = std::countr_zero(unsettled);
    const int32_t s = original[i];
    const int32_t v = TruncatedExtended((c0 + step_ * i) * s, factor_);
    const auto value = static_cast<int16_t>(subtract_ ? s - v : v);
    std::memcpy(samples + 2 * i, &value, sizeof value);
  }
}
