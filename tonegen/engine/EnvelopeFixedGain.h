#pragma once
// The envelope's gains on 16-bit mono samples, in place, in 16-bit vector
// arithmetic (32 samples a step with AVX-512, 16 with AVX2; the kernels are
// in x86/).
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

#include "tonegen/engine/EnvelopeGain.h"
#include "tonegen/engine/Isa.h"
#include "tonegen/engine/Private.h"

class FixedGain {
 public:
  // factor: the phase's factor f; step: how the coefficient moves from one
  // frame to the next (-1, 0 or 1); subtract: each sample becomes s less
  // the scaled value (the decay) instead of the scaled value; isa: the
  // instructions to use (AVX2 at least, or the gain is not usable).
  FixedGain(double factor, int64_t step, bool subtract, Isa isa = ActiveIsa());

  bool Usable() const { return kernel_ != nullptr; }

  // Lane masks are 64 bits: one block is 64 frames.
  static_assert(kGainBlock == 64);

  // Rewrites up to `blocks` blocks of kGainBlock 16-bit little-endian
  // samples at `samples` (any alignment) in place: s becomes
  // T((c0 + step * i) * s * f), or s less that.
  // Stops before the first block whose gains do not fit 32 bits (a gain of
  // 1, a coefficient below 0), which the caller takes the general way.
  // Returns the number of blocks done.
  int64_t Scale(uint8_t* samples, int64_t blocks, int64_t c0) const;

 private:
  friend struct FixedGainKernels;
  using Kernel = void (*)(const FixedGain& gain, uint8_t* samples, int64_t blocks, int64_t c0);

  // The kernel for an instruction set (nullptr below AVX2), a law (subtract
  // or not) and gains that move from block to block or stay; and the lane
  // of steps_ that holds frame i's step in that kernel's vectors.
  static Kernel KernelFor(Isa isa, bool subtract, bool moving, bool whole);
  static int Lane(Isa isa, int frame);

  // Whether a block whose first gain is `base` has all its gains in 32 bits.
  bool Fits(int64_t base) const {
    constexpr int64_t kLimit = int64_t{1} << 32;
    return base >= 0 && base < kLimit && base + lastStep_ >= 0 && base + lastStep_ < kLimit;
  }
  // c * F with 64 bits below the point, exactly (c * mantissa_ < 2^84,
  // shift_ >= 20); its high word is the first gain of a block at c.
  unsigned __int128 Position(int64_t c) const {
    return (static_cast<unsigned __int128>(c) * mantissa_) << (64 - shift_);
  }
  // Gives the frames in `unsettled` (one bit each) the extended product,
  // from their original samples.
  void Settle(uint8_t* samples, const int16_t* original, uint64_t unsettled, int64_t c0) const;

  double factor_;
  int64_t step_;
  bool subtract_ = false;
  uint64_t mantissa_ = 0;  // F = mantissa_ / 2^shift_
  int shift_ = 0;
  int64_t lastStep_ = 0;  // floor(63 * step * F)
  unsigned __int128 stride_ = 0;  // Position(c + 64 * step) - Position(c), modulo 2^128
  Kernel kernel_ = nullptr;
  alignas(64) int32_t steps_[kGainBlock] = {};  // floor(i * step * F), in the kernel's lane order
};
