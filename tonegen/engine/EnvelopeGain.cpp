// Blocks of envelope gains: the gain's set-up, the choice of kernel, and the
// portable kernel (frame by frame, the same bracketing as the vector ones in
// x86/).
#include "tonegen/engine/EnvelopeGain.h"

#include <cmath>

#include "tonegen/engine/x86/GainKernels.h"

namespace {

void ScaleBlockPortable(const int32_t* s, int64_t c0, int64_t step, const Gain& gain, int32_t* t) {
  const double below = gain.exact ? gain.factor : gain.below;
  const double above = gain.exact ? gain.factor : gain.above;
  for (int i = 0; i < kGainBlock; ++i) {
    // Below 2^53, so exact in a double.
    const int64_t product = (c0 + step * i) * s[i];
    const auto p = static_cast<double>(product);
    const auto high = static_cast<int32_t>(p * above);
    t[i] = static_cast<int32_t>(p * below) == high ? high : TruncatedExtended(product, gain.factor);
  }
}

ScaleKernel KernelFor(Isa isa) {
  switch (isa) {
    case Isa::Portable: return ScaleBlockPortable;
    case Isa::Sse2: return ScaleBlockSse2;
    default: return ScaleBlockAvx2;  // AVX-512 too: four doubles a step do
  }
}

}  // namespace

Gain::Gain(double f, int64_t largest, Isa isa)
    : factor(f), below(f - std::ldexp(f, -50)), above(f + std::ldexp(f, -50)), kernel(KernelFor(isa)) {
  // Integer products c * s have at most bits(largest) + 16 bits; with the
  // factor's significant bits they must fit the 53 bits of a double.
  int exponent = 0;
  const auto mantissa = static_cast<uint64_t>(std::ldexp(std::frexp(f, &exponent), 53));
  const int productBits = 64 - __builtin_clzll(static_cast<uint64_t>(largest) | 1) + 16;
  exact = mantissa == 0 || productBits + 53 - __builtin_ctzll(mantissa) <= 53;
}
