#pragma once
// The process-wide pseudo-random generator that noise draws from: a 32-bit
// state advanced as state * 134775813 + 1 (mod 2^32). Random(n), n >= 1,
// advances it and returns the high word of state * n, a value in 0..n-1.
// SynthesizeWave seeds it with 1 for its noise and gives the caller's state
// back.
#include <cstdint>

uint32_t RandSeed();
void SetRandSeed(uint32_t seed);
uint32_t Random(uint32_t n);
