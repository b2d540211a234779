#pragma once
// Where the cycles of a pass end.
//
// Cycle n (n = 1, 2, ...) of a pass covers the frames from End(n - 1) to
// End(n) - 1, where End(n) = Trunc(n * SamplesPerCycle) with the product
// taken in extended precision (End(0) = 0). The walk's bookkeeping,
// CycleLength = Trunc(n * S - Trunc((n - 1) * S)), is End(n) - End(n - 1):
// the extended product has a 64-bit significand, so subtracting the whole
// number Trunc((n - 1) * S) from it is exact and commutes with the truncation.
//
// End(n) comes from integer arithmetic. S is a double, so its fraction has
// at most 52 bits below the point and S = whole + fraction64 / 2^64 exactly;
// n * S is then n * whole plus the high word of the 128-bit product
// n * fraction64, whose low word is the fraction of n * S. The extended
// product rounds n * S to 64 significant bits; that moves the truncated
// value only when the fraction lies within the rounding step below the next
// whole number, and there the extended product itself is taken.
#include <cmath>
#include <cstdint>

#include "tonegen/engine/Private.h"

class CycleBounds {
 public:
  explicit CycleBounds(double samplesPerCycle) : spc_(samplesPerCycle) {
    // S is a whole multiple of 2^-shift. Below 2^32 cycles n * S is under
    // 2^85 such units, so rounding it to 64 significant bits moves it by
    // less than 2^21 of them: 2^(85 - shift) in units of 2^-64.
    int exponent = 0;
    std::frexp(samplesPerCycle, &exponent);
    const int shift = 53 - exponent;
    integral_ = samplesPerCycle >= 1 && shift > 21;
    if (!integral_) return;
    const double whole = std::floor(samplesPerCycle);
    whole_ = static_cast<uint64_t>(whole);
    fraction_ = static_cast<uint64_t>(std::ldexp(samplesPerCycle - whole, 64));
    threshold_ = ~uint64_t{0} - ((uint64_t{1} << (85 - shift)) - 1);
  }

  // Cycle n and n * S as its whole part and its fraction times 2^64.
  struct Cursor {
    int64_t cycle = 0;
    uint64_t whole = 0;
    uint64_t fraction = 0;
  };

  // End(n), 0 <= n < 2^32: the first frame after cycle n.
  int64_t End(int64_t n) const {
    if (!integral_) return Extended(n);
    const auto count = static_cast<uint64_t>(n);
    const unsigned __int128 product = static_cast<unsigned __int128>(count) * fraction_;
    return Checked(n, count * whole_ + static_cast<uint64_t>(product >> 64), static_cast<uint64_t>(product));
  }

  // Moves the cursor on to the next cycle and returns its End: one addition
  // with carry instead of a product.
  int64_t Next(Cursor& c) const {
    ++c.cycle;
    if (!integral_) return Extended(c.cycle);
    const uint64_t before = c.fraction;
    c.fraction += fraction_;
    c.whole += whole_ + (c.fraction < before ? 1 : 0);
    return Checked(c.cycle, c.whole, c.fraction);
  }

 private:
  int64_t Extended(int64_t n) const { return static_cast<int64_t>(n * spc_); }
  int64_t Checked(int64_t n, uint64_t whole, uint64_t fraction) const {
    return fraction > threshold_ ? Extended(n) : static_cast<int64_t>(whole);
  }

  long double spc_;
  uint64_t whole_ = 0;
  uint64_t fraction_ = 0;   // the fraction of S times 2^64
  uint64_t threshold_ = 0;  // fractions of n * S above it might round up
  bool integral_ = false;
};
