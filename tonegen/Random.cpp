// The process-wide pseudo-random generator.
#include "tonegen/Random.h"

namespace {

uint32_t g_randSeed = 0;

}  // namespace

uint32_t RandSeed() { return g_randSeed; }
void SetRandSeed(uint32_t seed) { g_randSeed = seed; }

uint32_t Random(uint32_t n) {
  // Advances the seed modulo 2^32, even when n is 0.
  g_randSeed = g_randSeed * 134775813u + 1u;
  // The product's high half scales the seed to 0..n-1; n = 0 gives 0.
  return static_cast<uint32_t>((uint64_t{g_randSeed} * n) >> 32);
}
