#pragma once
// The envelope's gains, applied a block of frames at a time.
//
// A frame's new value truncates an extended product: T(P * f), P an exact
// integer product such as k * s and f a double factor, the product rounded
// to 64 significant bits first. Double products with the factor nudged down
// and up by 2^-50 of itself bracket both the exact product and its extended
// rounding, so where their truncations agree that is the answer; that is
// vector work. Where they differ (the product lies within a hair of a whole
// number) the extended product itself decides. A factor with at most 16
// significant bits (0.5, 0.25, 0) makes every double product exact, and its
// truncation is the answer everywhere.
#include <cstdint>

#include "tonegen/engine/Extended.h"
#include "tonegen/engine/Isa.h"
#include "tonegen/engine/Private.h"

constexpr int kGainBlock = 64;

struct Gain;
// t[i] = T(((c0 + step * i) * s[i]) * factor), the product exact in 64-bit
// integers, then extended, then truncated toward zero; for i < kGainBlock.
// |c0 + step * i| stays within the gain's largest coefficient, |s[i]| within
// 2^16.
using ScaleKernel = void (*)(const int32_t* s, int64_t c0, int64_t step, const Gain& gain, int32_t* t);

struct Gain {
  // largest: the largest coefficient c (k, L - k or 1) of the phase; isa:
  // the instructions its blocks are scaled with.
  Gain(double factor, int64_t largest, Isa isa = ActiveIsa());
  double factor;
  double below;  // factor less 2^-50 of it
  double above;  // factor plus 2^-50 of it
  bool exact;    // double products are exact
  ScaleKernel kernel;
};

inline void ScaleBlock(const int32_t* s, int64_t c0, int64_t step, const Gain& gain, int32_t* t) {
  gain.kernel(s, c0, step, gain, t);
}
