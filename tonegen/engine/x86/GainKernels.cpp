// Blocks of envelope gains in x86 vectors: bracketing double products, the
// extended product where they disagree.
#include "tonegen/engine/x86/GainKernels.h"

#include <immintrin.h>

namespace {

// Frames whose bracketing truncations disagree get the extended product.
void SettleDisagreements(const int32_t* s, int64_t c0, int64_t step, const Gain& gain, int32_t* t) {
  for (int i = 0; i < kGainBlock; ++i) {
    const int64_t product = (c0 + step * i) * s[i];
    const auto p = static_cast<double>(product);
    if (static_cast<int32_t>(p * gain.below) != static_cast<int32_t>(p * gain.above))
      t[i] = TruncatedExtended(product, gain.factor);
  }
}

}  // namespace

// Two frames a step. The coefficients c0 + step * i are whole numbers below
// 2^53 and so exact in doubles, as are their products with the samples.
void ScaleBlockSse2(const int32_t* s, int64_t c0, int64_t step, const Gain& gain, int32_t* t) {
  const __m128d stride = _mm_set1_pd(2.0 * static_cast<double>(step));
  __m128d c = _mm_set_pd(static_cast<double>(c0 + step), static_cast<double>(c0));
  const __m128d below = _mm_set1_pd(gain.exact ? gain.factor : gain.below);
  const __m128d above = _mm_set1_pd(gain.exact ? gain.factor : gain.above);
  __m128i disagree = _mm_setzero_si128();
  for (int i = 0; i < kGainBlock; i += 2, c = _mm_add_pd(c, stride)) {
    const __m128d product = _mm_mul_pd(c, _mm_cvtepi32_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(s + i))));
    const __m128i low = _mm_cvttpd_epi32(_mm_mul_pd(product, below));
    const __m128i high = _mm_cvttpd_epi32(_mm_mul_pd(product, above));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(t + i), high);
    disagree = _mm_or_si128(disagree, _mm_xor_si128(low, high));
  }
  if (_mm_movemask_epi8(_mm_cmpeq_epi32(disagree, _mm_setzero_si128())) != 0xFFFF)
    SettleDisagreements(s, c0, step, gain, t);
}

// Four frames a step, the same operations.
__attribute__((target("avx2"))) void ScaleBlockAvx2(const int32_t* s, int64_t c0, int64_t step, const Gain& gain,
                                                    int32_t* t) {
  const __m256d stride = _mm256_set1_pd(4.0 * static_cast<double>(step));
  __m256d c = _mm256_set_pd(static_cast<double>(c0 + 3 * step), static_cast<double>(c0 + 2 * step),
                            static_cast<double>(c0 + step), static_cast<double>(c0));
  const __m256d below = _mm256_set1_pd(gain.exact ? gain.factor : gain.below);
  const __m256d above = _mm256_set1_pd(gain.exact ? gain.factor : gain.above);
  __m128i disagree = _mm_setzero_si128();
  for (int i = 0; i < kGainBlock; i += 4, c = _mm256_add_pd(c, stride)) {
    const __m256d samples = _mm256_cvtepi32_pd(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i)));
    const __m256d product = _mm256_mul_pd(c, samples);
    const __m128i low = _mm256_cvttpd_epi32(_mm256_mul_pd(product, below));
    const __m128i high = _mm256_cvttpd_epi32(_mm256_mul_pd(product, above));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(t + i), high);
    disagree = _mm_or_si128(disagree, _mm_xor_si128(low, high));
  }
  if (_mm_movemask_epi8(_mm_cmpeq_epi32(disagree, _mm_setzero_si128())) != 0xFFFF)
    SettleDisagreements(s, c0, step, gain, t);
}

