// Blocks of envelope gains: bracketing double products, the extended product
// where they disagree. Four doubles a step where the processor has AVX2, two
// (SSE2) everywhere else.
#include "tonegen/EnvelopeGain.h"

#include <cmath>

namespace {

// The extended product, truncated: what every frame's value must equal.
int32_t Extended(int64_t product, double factor) {
  return static_cast<int32_t>(static_cast<long double>(product) * static_cast<long double>(factor));
}

}  // namespace

Gain::Gain(double f, int64_t largest)
    : factor(f), below(f - std::ldexp(f, -50)), above(f + std::ldexp(f, -50)) {
  // Integer products c * s have at most bits(largest) + 16 bits; with the
  // factor's significant bits they must fit the 53 bits of a double.
  int exponent = 0;
  const auto mantissa = static_cast<uint64_t>(std::ldexp(std::frexp(f, &exponent), 53));
  const int productBits = 64 - __builtin_clzll(static_cast<uint64_t>(largest) | 1) + 16;
  exact = mantissa == 0 || productBits + 53 - __builtin_ctzll(mantissa) <= 53;
}

namespace {

// One body for every instruction set; only the vector width differs, the
// operations are the same IEEE ones.
__attribute__((always_inline)) inline void Scale(const int32_t* s, int64_t c0, int64_t step, const Gain& gain,
                                                 int32_t* t) {
  const auto first = static_cast<double>(c0);
  const auto stride = static_cast<double>(step);
  if (gain.exact) {
    for (int i = 0; i < kGainBlock; ++i) t[i] = static_cast<int32_t>((first + stride * i) * s[i] * gain.factor);
    return;
  }
  int32_t disagree = 0;
  for (int i = 0; i < kGainBlock; ++i) {
    const double product = (first + stride * i) * s[i];  // exact: whole numbers below 2^53
    const auto low = static_cast<int32_t>(product * gain.below);
    const auto high = static_cast<int32_t>(product * gain.above);
    t[i] = high;
    disagree |= low ^ high;
  }
  if (disagree == 0) return;
  for (int i = 0; i < kGainBlock; ++i) {
    const int64_t product = (c0 + step * i) * s[i];
    const auto p = static_cast<double>(product);
    if (static_cast<int32_t>(p * gain.below) != static_cast<int32_t>(p * gain.above))
      t[i] = Extended(product, gain.factor);
  }
}

__attribute__((target("avx2"))) void ScaleBlockAvx2(const int32_t* s, int64_t c0, int64_t step, const Gain& gain,
                                                    int32_t* t) {
  Scale(s, c0, step, gain, t);
}

}  // namespace

void ScaleBlockBaseline(const int32_t* s, int64_t c0, int64_t step, const Gain& gain, int32_t* t) {
  Scale(s, c0, step, gain, t);
}

void ScaleBlock(const int32_t* s, int64_t c0, int64_t step, const Gain& gain, int32_t* t) {
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2) ScaleBlockAvx2(s, c0, step, gain, t);
  else ScaleBlockBaseline(s, c0, step, gain, t);
}
