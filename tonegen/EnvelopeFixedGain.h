#pragma once
// The envelope's gains on 16-bit mono samples, in place, in 16-bit vector
// arithmetic (32 samples a step with AVX-512, 16 with AVX2). Internal to the
// tone generator.
//
// A frame's new value is T(c * s * f) (EnvelopeGain.h). With a = |s| and
// F = f * 2^32, frame i of a block starting at coefficient c0 takes
// G = floor(c0 * F) + floor(i * step * F), exact integers; its true gain
// c * F lies in [G, G + 2), so a * c * f lies in [a * G / 2^32, that plus
// 2^-16). Three 16-bit products (high and low halves) give a * G / 2^32 as
// n + u / 2^16 to within one unit of 2^-16 below, so a * c * f lies in
// [n + u / 2^16, n + (u + 2) / 2^16). Where u <= 65533 the value, and its
// extended rounding (which moves it by far less than 2^-16), stay below
// n + 1: T is n, with the sign of s. The other frames (u of 65534 or 65535,
// rare: the product lies just below a whole number) get the extended
// product itself.
#include <cstdint>

#include "tonegen/EnvelopeGain.h"

class FixedGain {
 public:
  // The vector instructions to use: the widest the processor has, or one
  // named (tests run each one the processor has).
  enum class Isa { Best, Avx2, Avx512 };

  // factor: the phase's factor f; step: how the coefficient moves from one
  // frame to the next (-1, 0 or 1).
  explicit FixedGain(double factor, int64_t step, Isa isa = Isa::Best);

  // Whether the processor has the instructions (AVX2 at least).
  static bool Supported(Isa isa);
  bool Usable() const { return kernel_ != nullptr; }

  // Rewrites the kGainBlock 16-bit little-endian samples at `samples` (any
  // alignment) in place: s becomes T((c0 + step * i) * s * f), or s less
  // that when `subtract` (the decay). Returns false and leaves them alone
  // where the block's gains do not fit 32 bits (a gain of 1, a coefficient
  // below 0); the caller then takes the general path.
  bool Scale(uint8_t* samples, int64_t c0, bool subtract) const;

  // Lane masks are 64 bits: one block is 64 frames.
  static_assert(kGainBlock == 64);

  // Writes the block with the gains base + steps[i] (lane order of the
  // kernel) and returns the frames it could not settle, one bit each, with
  // their original samples in `original`.
  using Kernel = uint64_t (*)(uint8_t* samples, uint32_t base, const int32_t* steps, bool subtract,
                              int16_t* original);

 private:
  double factor_;
  int64_t step_;
  uint64_t mantissa_ = 0;  // F = mantissa_ / 2^shift_
  int shift_ = 0;
  int64_t lastStep_ = 0;  // floor(63 * step * F)
  Kernel kernel_ = nullptr;
  alignas(64) int32_t steps_[kGainBlock] = {};  // floor(i * step * F), in the kernel's lane order
};
