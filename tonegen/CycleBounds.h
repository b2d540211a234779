#pragma once
// Where the cycles of a pass end. Internal to the tone generator.
//
// Cycle n (n = 1, 2, ...) of a pass covers the frames from End(n - 1) to
// End(n) - 1, where End(n) = Trunc(n * SamplesPerCycle) with the product
// taken in extended precision (End(0) = 0). The walk's bookkeeping,
// CycleLength = Trunc(n * S - Trunc((n - 1) * S)), is End(n) - End(n - 1):
// the extended product has a 64-bit significand, so subtracting the whole
// number Trunc((n - 1) * S) from it is exact and commutes with the truncation.
//
// End(n) comes from integer arithmetic: S is a double, M * 2^-shift with a
// 53-bit M, so n * S is exactly the 128-bit product n * M shifted right. The
// extended product rounds that to 64 significant bits; rounding moves the
// truncated value only when the dropped bits could carry into the whole part,
// and then the extended product itself is taken.
#include <cmath>
#include <cstdint>

class CycleBounds {
 public:
  explicit CycleBounds(double samplesPerCycle) : spc_(samplesPerCycle) {
    int exponent = 0;
    const double fraction = std::frexp(samplesPerCycle, &exponent);  // S = fraction * 2^exponent
    shift_ = 53 - exponent;
    integral_ = samplesPerCycle > 0 && shift_ > 0 && shift_ < 64;
    if (integral_) mantissa_ = static_cast<uint64_t>(std::ldexp(fraction, 53));
  }

  // End(n), n >= 0: the first frame after cycle n.
  int64_t End(int64_t n) const {
    if (!integral_) return Extended(n);
    const unsigned __int128 product = static_cast<unsigned __int128>(static_cast<uint64_t>(n)) * mantissa_;
    const auto high = static_cast<uint64_t>(product >> 64);
    if (high != 0) {
      // The product has more than 64 significant bits: the lowest `dropped`
      // go in the rounding. Unless all fraction bits above them are ones,
      // rounding up cannot reach the next whole number.
      const int dropped = 64 - __builtin_clzll(high);
      const uint64_t mask = (uint64_t{1} << shift_) - 1;
      const uint64_t fraction = static_cast<uint64_t>(product) & mask;
      if (dropped >= shift_ || fraction > mask + 1 - (uint64_t{1} << dropped)) return Extended(n);
    }
    return static_cast<int64_t>(product >> shift_);
  }

 private:
  int64_t Extended(int64_t n) const { return static_cast<int64_t>(n * spc_); }

  long double spc_;
  uint64_t mantissa_ = 0;
  int shift_ = 0;
  bool integral_ = false;
};
