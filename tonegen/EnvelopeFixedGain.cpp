// Fixed-point envelope gains on 16-bit mono samples: one kernel for AVX-512
// (two vectors of 32 samples a block) and one for AVX2 (four of 16), the
// same operations.
#include "tonegen/EnvelopeFixedGain.h"

#include <bit>
#include <cmath>
#include <cstring>

#include <immintrin.h>

namespace {

static_assert(std::endian::native == std::endian::little);

// Gains arrive as 32-bit lanes; the products take their high and low 16-bit
// halves. n + u / 2^16 approximates a * G / 2^32 from below (see the
// header): the whole part a * high / 2^16, the fraction the low word of
// a * high plus the high word of a * low. The carry out of the fraction is
// the top bit of its rounded average, which differs from the true carry only
// at u = 65535, a frame that is not settled anyway.

__attribute__((target("avx512bw"))) uint64_t ScaleAvx512(uint8_t* samples, uint32_t base, const int32_t* steps,
                                                        bool subtract, int16_t* original) {
  const __m512i gainBase = _mm512_set1_epi32(static_cast<int32_t>(base));
  // Word 2j of the pair of gain vectors is frame j's low half, 2j + 1 its high half.
  const __m512i lowWords = _mm512_set_epi16(62, 60, 58, 56, 54, 52, 50, 48, 46, 44, 42, 40, 38, 36, 34, 32, 30, 28,
                                            26, 24, 22, 20, 18, 16, 14, 12, 10, 8, 6, 4, 2, 0);
  const __m512i highWords = _mm512_add_epi16(lowWords, _mm512_set1_epi16(1));
  const __m512i unsettledFrom = _mm512_set1_epi16(-2);  // 65534
  __m512i s[2];
  __mmask32 unsettled[2];
  for (int h = 0; h < 2; ++h) {
    const __m512i g0 = _mm512_add_epi32(gainBase, _mm512_load_si512(steps + 32 * h));
    const __m512i g1 = _mm512_add_epi32(gainBase, _mm512_load_si512(steps + 32 * h + 16));
    const __m512i low = _mm512_permutex2var_epi16(g0, lowWords, g1);
    const __m512i high = _mm512_permutex2var_epi16(g0, highWords, g1);
    s[h] = _mm512_loadu_si512(samples + 64 * h);
    const __m512i a = _mm512_abs_epi16(s[h]);
    const __m512i fraction1 = _mm512_mullo_epi16(a, high);
    const __m512i fraction2 = _mm512_mulhi_epu16(a, low);
    const __m512i carry = _mm512_srli_epi16(_mm512_avg_epu16(fraction1, fraction2), 15);
    const __m512i n = _mm512_add_epi16(_mm512_mulhi_epu16(a, high), carry);
    unsettled[h] = _mm512_cmpge_epu16_mask(_mm512_add_epi16(fraction1, fraction2), unsettledFrom);
    __m512i v = _mm512_mask_sub_epi16(n, _mm512_movepi16_mask(s[h]), _mm512_setzero_si512(), n);
    if (subtract) v = _mm512_sub_epi16(s[h], v);
    _mm512_storeu_si512(samples + 64 * h, v);
  }
  const uint64_t mask = unsettled[0] | (uint64_t{unsettled[1]} << 32);
  if (mask != 0)
    for (int h = 0; h < 2; ++h) _mm512_storeu_si512(original + 32 * h, s[h]);
  return mask;
}

// AVX2 packs 32-bit lanes to 16 bits within each 128-bit half, so the steps
// come in the order that packs back to frames 0..15 (FixedGain's constructor).
__attribute__((target("avx2"))) uint64_t ScaleAvx2(uint8_t* samples, uint32_t base, const int32_t* steps,
                                                  bool subtract, int16_t* original) {
  const __m256i gainBase = _mm256_set1_epi32(static_cast<int32_t>(base));
  const __m256i lowHalf = _mm256_set1_epi32(0xFFFF);
  const __m256i one = _mm256_set1_epi16(1);
  const __m256i allOnes = _mm256_set1_epi16(-1);
  __m256i s[4];
  __m256i unsettled[4];
  __m256i any = _mm256_setzero_si256();
  for (int q = 0; q < 4; ++q) {
    const __m256i g0 = _mm256_add_epi32(gainBase, _mm256_load_si256(reinterpret_cast<const __m256i*>(steps + 16 * q)));
    const __m256i g1 =
        _mm256_add_epi32(gainBase, _mm256_load_si256(reinterpret_cast<const __m256i*>(steps + 16 * q + 8)));
    const __m256i low = _mm256_packus_epi32(_mm256_and_si256(g0, lowHalf), _mm256_and_si256(g1, lowHalf));
    const __m256i high = _mm256_packus_epi32(_mm256_srli_epi32(g0, 16), _mm256_srli_epi32(g1, 16));
    s[q] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(samples + 32 * q));
    const __m256i a = _mm256_abs_epi16(s[q]);
    const __m256i fraction1 = _mm256_mullo_epi16(a, high);
    const __m256i fraction2 = _mm256_mulhi_epu16(a, low);
    const __m256i carry = _mm256_srli_epi16(_mm256_avg_epu16(fraction1, fraction2), 15);
    const __m256i n = _mm256_add_epi16(_mm256_mulhi_epu16(a, high), carry);
    // u >= 65534: u + 1 saturates to 65535.
    const __m256i u = _mm256_add_epi16(fraction1, fraction2);
    unsettled[q] = _mm256_cmpeq_epi16(_mm256_adds_epu16(u, one), allOnes);
    any = _mm256_or_si256(any, unsettled[q]);
    __m256i v = _mm256_sign_epi16(n, s[q]);
    if (subtract) v = _mm256_sub_epi16(s[q], v);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(samples + 32 * q), v);
  }
  if (_mm256_testz_si256(any, any)) return 0;
  uint64_t mask = 0;
  for (int q = 0; q < 4; ++q) {
    // Bytes 0-7 and 16-23 of the packed flags are frames 0-7 and 8-15.
    const auto bytes = static_cast<uint32_t>(
        _mm256_movemask_epi8(_mm256_packs_epi16(unsettled[q], _mm256_setzero_si256())));
    mask |= static_cast<uint64_t>((bytes & 0xFF) | ((bytes >> 8) & 0xFF00)) << (16 * q);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(original + 16 * q), s[q]);
  }
  return mask;
}

// Frame j of a 16-frame AVX2 vector takes its step from lane AVX2Lane(j):
// the first 8 lanes hold frames 0-3 and 8-11, the last 8 frames 4-7 and 12-15.
int Avx2Lane(int frame) {
  const int j = frame % 16;
  const int lane = j < 4 ? j : j < 8 ? j + 4 : j < 12 ? j - 4 : j;
  return frame - j + lane;
}

}  // namespace

bool FixedGain::Supported(Isa isa) {
  static const bool avx2 = __builtin_cpu_supports("avx2");
  static const bool avx512 = __builtin_cpu_supports("avx512bw");
  switch (isa) {
    case Isa::Avx2: return avx2;
    case Isa::Avx512: return avx512;
    default: return avx2 || avx512;
  }
}

FixedGain::FixedGain(double factor, int64_t step, Isa isa) : factor_(factor), step_(step) {
  if (isa == Isa::Best) isa = Supported(Isa::Avx512) ? Isa::Avx512 : Isa::Avx2;
  if (!Supported(isa) || !(factor >= 0) || factor > 1) return;
  // F = factor * 2^32 = mantissa / 2^shift exactly; the shift is at least
  // 20 for factors up to 1.
  int exponent = 0;
  const double fraction = std::frexp(factor, &exponent);
  mantissa_ = static_cast<uint64_t>(std::ldexp(fraction, 53));
  shift_ = mantissa_ == 0 ? 0 : 21 - exponent;
  if (shift_ > 100) return;  // far below any factor the envelope forms
  for (int i = 0; i < kGainBlock; ++i) {
    const __int128 scaled = static_cast<__int128>(i * step) * static_cast<__int128>(mantissa_);
    const auto floorStep = static_cast<int64_t>(scaled >> shift_);  // floor: arithmetic shift
    if (floorStep < INT32_MIN || floorStep > INT32_MAX) return;
    if (i == kGainBlock - 1) lastStep_ = floorStep;
    steps_[isa == Isa::Avx2 ? Avx2Lane(i) : i] = static_cast<int32_t>(floorStep);
  }
  kernel_ = isa == Isa::Avx2 ? ScaleAvx2 : ScaleAvx512;
}

bool FixedGain::Scale(uint8_t* samples, int64_t c0, bool subtract) const {
  const int64_t cLast = c0 + step_ * (kGainBlock - 1);
  if (kernel_ == nullptr || c0 < 0 || cLast < 0 || c0 > INT32_MAX) return false;
  const auto base = static_cast<int64_t>((static_cast<unsigned __int128>(c0) * mantissa_) >> shift_);
  constexpr int64_t kLimit = int64_t{1} << 32;  // every gain G of the block below 2^32
  if (base >= kLimit || base + lastStep_ < 0 || base + lastStep_ >= kLimit) return false;
  int16_t original[kGainBlock];
  for (uint64_t unsettled = kernel_(samples, static_cast<uint32_t>(base), steps_, subtract, original);
       unsettled != 0; unsettled &= unsettled - 1) {
    const int i = std::countr_zero(unsettled);
    const int32_t s = original[i];
    const int32_t v = TruncatedExtended((c0 + step_ * i) * s, factor_);
    const auto value = static_cast<int16_t>(subtract ? s - v : v);
    std::memcpy(samples + 2 * i, &value, sizeof value);
  }
  return true;
}
