#pragma once
// A 32-bit boolean as the component library stores it: true is all bits set,
// and any non-zero bit pattern reads as true.
#include <cstdint>

class LongBool {
 public:
  constexpr LongBool() = default;
  constexpr LongBool(bool value) : bits_(value ? -1 : 0) {}  // NOLINT: implicit on purpose
  static constexpr LongBool FromBits(int32_t bits) {
    LongBool b;
    b.bits_ = bits;
    return b;
  }
  constexpr operator bool() const { return bits_ != 0; }  // NOLINT: implicit on purpose
  constexpr int32_t Bits() const { return bits_; }

 private:
  int32_t bits_ = 0;
};
static_assert(sizeof(LongBool) == 4);
