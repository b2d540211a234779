#pragma once
// The envelope's gain kernels for x86-64 (EnvelopeGain.h says what they
// compute): two doubles a step with SSE2, four with AVX2.
#include <cstdint>

#include "tonegen/engine/EnvelopeGain.h"
#include "tonegen/engine/Private.h"

void ScaleBlockSse2(const int32_t* s, int64_t c0, int64_t step, const Gain& gain, int32_t* t);
void ScaleBlockAvx2(const int32_t* s, int64_t c0, int64_t step, const Gain& gain, int32_t* t);
