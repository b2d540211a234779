// Fixed-point envelope gains on 16-bit mono samples: kernels for AVX-512
// (two vectors of 32 samples a block) and for AVX2 (four of 16), the same
// arithmetic (EnvelopeFixedGain.h).
#include <bit>
#include <immintrin.h>

#include "tonegen/engine/EnvelopeFixedGain.h"

namespace {

static_assert(std::endian::native == std::endian::little);

// Frame j of a 16-frame AVX2 vector takes its step from lane Avx2Lane(j):
// the first 8 lanes hold frames 0-3 and 8-11, the last 8 frames 4-7 and
// 12-15, the order in which AVX2 packs 32-bit lanes to 16 bits (within each
// 128-bit half).
int Avx2Lane(int frame) {
  const int j = frame % 16;
  const int lane = j < 4 ? j : j < 8 ? j + 4 : j < 12 ? j - 4 : j;
  return frame - j + lane;
}

}  // namespace

// The kernels walk the blocks, each block's first gain floor(c * F) the
// high word of Position, stepped by stride_ from block to block. Gains come
// as 32-bit lanes; the products take their high and low 16-bit halves:
// n + u / 2^16, approximating a * G / 2^32 from below (see the header), is
// the whole part a * high / 2^16 plus the fraction made of the low word of
// a * high and the high word of a * low, and its carry.
struct FixedGainKernels {
  // ---- AVX-512: two vectors of 32 frames a block.
  __attribute__((target("avx512bw"), always_inline)) static inline void Gains(int64_t base, const int32_t* steps,
                                                                              __m512i* low, __m512i* high) {
    const __m512i first = _mm512_set1_epi32(static_cast<int32_t>(base));
    // Word 2j of a pair of gain vectors is frame j's low half, 2j + 1 its high half.
    const __m512i lowWords = _mm512_set_epi16(62, 60, 58, 56, 54, 52, 50, 48, 46, 44, 42, 40, 38, 36, 34, 32, 30,
                                              28, 26, 24, 22, 20, 18, 16, 14, 12, 10, 8, 6, 4, 2, 0);
    const __m512i highWords = _mm512_add_epi16(lowWords, _mm512_set1_epi16(1));
    for (int h = 0; h < 2; ++h) {
      const __m512i g0 = _mm512_add_epi32(first, _mm512_load_si512(steps + 32 * h));
      const __m512i g1 = _mm512_add_epi32(first, _mm512_load_si512(steps + 32 * h + 16));
      low[h] = _mm512_permutex2var_epi16(g0, lowWords, g1);
      high[h] = _mm512_permutex2var_epi16(g0, highWords, g1);
    }
  }

  template <bool kSubtract>
  __attribute__((target("avx512bw"), always_inline)) static inline uint64_t Block(uint8_t* samples, const __m512i* low,
                                                                                  const __m512i* high,
                                                                                  int16_t* original) {
    __m512i s[2];
    __mmask32 unsettled[2];
    for (int h = 0; h < 2; ++h) {
      s[h] = _mm512_loadu_si512(samples + 64 * h);
      const __m512i a = _mm512_abs_epi16(s[h]);
      const __m512i fraction1 = _mm512_mullo_epi16(a, high[h]);
      const __m512i fraction2 = _mm512_mulhi_epu16(a, low[h]);
      const __m512i u = _mm512_add_epi16(fraction1, fraction2);
      const __m512i whole = _mm512_mulhi_epu16(a, high[h]);
      const __mmask32 carry = _mm512_cmplt_epu16_mask(u, fraction1);
      const __m512i n = _mm512_mask_add_epi16(whole, carry, whole, _mm512_set1_epi16(1));
      unsettled[h] = _mm512_cmpge_epu16_mask(u, _mm512_set1_epi16(-2));
      const __mmask32 negative = _mm512_movepi16_mask(s[h]);
      // s less the value with the sign of s, or that value itself.
      const __m512i v = kSubtract ? _mm512_mask_add_epi16(_mm512_sub_epi16(s[h], n), negative, s[h], n)
                                  : _mm512_mask_sub_epi16(n, negative, _mm512_setzero_si512(), n);
      _mm512_storeu_si512(samples + 64 * h, v);
    }
    if (_kortestz_mask32_u8(unsettled[0], unsettled[1])) return 0;
    for (int h = 0; h < 2; ++h) _mm512_storeu_si512(original + 32 * h, s[h]);
    return unsettled[0] | (uint64_t{unsettled[1]} << 32);
  }

  template <bool kSubtract, bool kMoving>
  __attribute__((target("avx512bw"))) static void Avx512(const FixedGain& g, uint8_t* samples, int64_t blocks,
                                                         int64_t c0) {
    __m512i low[2], high[2];
    int16_t original[kGainBlock];
    unsigned __int128 position = g.Position(c0);
    if (!kMoving) Gains(static_cast<int64_t>(position >> 64), g.steps_, low, high);
    for (int64_t b = 0; b < blocks; ++b, samples += 2 * kGainBlock, position += g.stride_) {
      if (kMoving) Gains(static_cast<int64_t>(position >> 64), g.steps_, low, high);
      if (const uint64_t unsettled = Block<kSubtract>(samples, low, high, original))
        g.Settle(samples, original, unsettled, c0 + g.step_ * kGainBlock * b);
    }
  }

  // ---- AVX2: four vectors of 16 frames a block.
  __attribute__((target("avx2"), always_inline)) static inline void Gains(int64_t base, const int32_t* steps,
                                                                          __m256i* low, __m256i* high) {
    const __m256i first = _mm256_set1_epi32(static_cast<int32_t>(base));
    const __m256i lowHalf = _mm256_set1_epi32(0xFFFF);
    for (int q = 0; q < 4; ++q) {
      const auto* at = reinterpret_cast<const __m256i*>(steps + 16 * q);
      const __m256i g0 = _mm256_add_epi32(first, _mm256_load_si256(at));
      const __m256i g1 = _mm256_add_epi32(first, _mm256_load_si256(at + 1));
      low[q] = _mm256_packus_epi32(_mm256_and_si256(g0, lowHalf), _mm256_and_si256(g1, lowHalf));
      high[q] = _mm256_packus_epi32(_mm256_srli_epi32(g0, 16), _mm256_srli_epi32(g1, 16));
    }
  }

  // Adds delta to every 32-bit gain, kept as its two 16-bit halves.
  __attribute__((target("avx2"), always_inline)) static inline void Advance(uint32_t delta, __m256i* low,
                                                                            __m256i* high) {
    const __m256i lowDelta = _mm256_set1_epi16(static_cast<int16_t>(delta & 0xFFFF));
    const __m256i highDeltaAndCarry = _mm256_set1_epi16(static_cast<int16_t>((delta >> 16) + 1));
    for (int q = 0; q < 4; ++q) {
      low[q] = _mm256_add_epi16(low[q], lowDelta);
      // No carry where the sum is still at least the delta: less 1 there.
      const __m256i noCarry = _mm256_cmpeq_epi16(_mm256_max_epu16(low[q], lowDelta), low[q]);
      high[q] = _mm256_add_epi16(_mm256_add_epi16(high[q], highDeltaAndCarry), noCarry);
    }
  }

  template <bool kSubtract>
  __attribute__((target("avx2"), always_inline)) static inline uint64_t Block(uint8_t* samples, const __m256i* low,
                                                                              const __m256i* high, int16_t* original) {
    const __m256i one = _mm256_set1_epi16(1);
    const __m256i allOnes = _mm256_set1_epi16(-1);
    __m256i s[4];
    __m256i unsettled[4];
    __m256i any = _mm256_setzero_si256();
    for (int q = 0; q < 4; ++q) {
      s[q] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(samples + 32 * q));
      const __m256i a = _mm256_abs_epi16(s[q]);
      const __m256i fraction1 = _mm256_mullo_epi16(a, high[q]);
      const __m256i fraction2 = _mm256_mulhi_epu16(a, low[q]);
      // The carry out of the fraction is the top bit of its rounded average,
      // wrong only at u = 65535, a frame left unsettled anyway.
      const __m256i carry = _mm256_srli_epi16(_mm256_avg_epu16(fraction1, fraction2), 15);
      const __m256i n = _mm256_add_epi16(_mm256_mulhi_epu16(a, high[q]), carry);
      // u >= 65534: u + 1 saturates to 65535.
      const __m256i u = _mm256_add_epi16(fraction1, fraction2);
      unsettled[q] = _mm256_cmpeq_epi16(_mm256_adds_epu16(u, one), allOnes);
      any = _mm256_or_si256(any, unsettled[q]);
      __m256i v = _mm256_sign_epi16(n, s[q]);
      if constexpr (kSubtract) v = _mm256_sub_epi16(s[q], v);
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

  // AVX2 steps the gains by the difference of the blocks' first gains
  // instead of forming them afresh: it has no unsigned compares or word
  // permutes, and this costs fewer instructions.
  template <bool kSubtract, bool kMoving>
  __attribute__((target("avx2"))) static void Avx2(const FixedGain& g, uint8_t* samples, int64_t blocks, int64_t c0) {
    __m256i low[4], high[4];
    int16_t original[kGainBlock];
    unsigned __int128 position = g.Position(c0);
    auto base = static_cast<int64_t>(position >> 64);
    Gains(base, g.steps_, low, high);
    for (int64_t b = 0; b < blocks; ++b, samples += 2 * kGainBlock) {
      if (kMoving && b > 0) {
        position += g.stride_;
        const auto next = static_cast<int64_t>(position >> 64);
        Advance(static_cast<uint32_t>(next - base), low, high);
        base = next;
      }
      if (const uint64_t unsettled = Block<kSubtract>(samples, low, high, original))
        g.Settle(samples, original, unsettled, c0 + g.step_ * kGainBlock * b);
    }
  }

  // ---- Gains that stay and are whole multiples of 2^16 (a sustain of 0, 25,
  // 50 or 75 percent): a * G / 2^32 is then a * (G / 2^16) / 2^16 exactly,
  // its extended product is exact too, and the high product is the value.
  __attribute__((target("avx512bw"))) static void Avx512Whole(const FixedGain& g, uint8_t* samples, int64_t blocks,
                                                              int64_t c0) {
    const auto gain = static_cast<int64_t>(g.Position(c0) >> 64);
    const __m512i high = _mm512_set1_epi16(static_cast<int16_t>(gain >> 16));
    for (int64_t i = 0; i < 2 * blocks; ++i, samples += 64) {
      const __m512i s = _mm512_loadu_si512(samples);
      const __m512i n = _mm512_mulhi_epu16(_mm512_abs_epi16(s), high);
      _mm512_storeu_si512(samples, _mm512_mask_sub_epi16(n, _mm512_movepi16_mask(s), _mm512_setzero_si512(), n));
    }
  }

  __attribute__((target("avx2"))) static void Avx2Whole(const FixedGain& g, uint8_t* samples, int64_t blocks,
                                                        int64_t c0) {
    const auto gain = static_cast<int64_t>(g.Position(c0) >> 64);
    const __m256i high = _mm256_set1_epi16(static_cast<int16_t>(gain >> 16));
    for (int64_t i = 0; i < 4 * blocks; ++i, samples += 32) {
      const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(samples));
      const __m256i n = _mm256_mulhi_epu16(_mm256_abs_epi16(s), high);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(samples), _mm256_sign_epi16(n, s));
    }
  }
};

FixedGain::Kernel FixedGain::KernelFor(Isa isa, bool subtract, bool moving, bool whole) {
  using K = FixedGainKernels;
  if (isa == Isa::Avx512) {
    if (whole && !subtract && !moving) return K::Avx512Whole;
    if (subtract) return moving ? K::Avx512<true, true> : K::Avx512<true, false>;
    return moving ? K::Avx512<false, true> : K::Avx512<false, false>;
  }
  if (isa == Isa::Avx2) {
    if (whole && !subtract && !moving) return K::Avx2Whole;
    if (subtract) return moving ? K::Avx2<true, true> : K::Avx2<true, false>;
    return moving ? K::Avx2<false, true> : K::Avx2<false, false>;
  }
  return nullptr;
}

int FixedGain::Lane(Isa isa, int frame) { return isa == Isa::Avx2 ? Avx2Lane(frame) : frame; }
