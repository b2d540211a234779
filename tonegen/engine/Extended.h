#pragma once
// The arithmetic the images are defined by: intermediate results in the
// 80-bit extended format (long double, 64-bit significand, rounded to
// nearest), values kept between steps as doubles, and truncation toward
// zero wherever a value becomes a sample or a count.
#include <cstdint>
#include <limits>

#include "tonegen/engine/Private.h"

static_assert(std::numeric_limits<long double>::digits == 64,
              "the images need long double in the 80-bit extended format (64-bit significand)");

// Rounds an extended result to the double that keeps it between steps.
inline double Keep(long double x) { return static_cast<double>(x); }

// Truncation toward zero. Every caller's value is bounded well inside int64
// (levels, sample counts), so the conversion is always defined.
inline int64_t Trunc(long double x) { return static_cast<int64_t>(x); }

// T(product * factor), the product in extended precision: what every
// enveloped frame's value must equal.
inline int32_t TruncatedExtended(int64_t product, double factor) {
  return static_cast<int32_t>(static_cast<long double>(product) * static_cast<long double>(factor));
}
