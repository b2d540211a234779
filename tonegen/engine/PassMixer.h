#pragma once
// Mixing the passes of an image (the tone and its partials) into its sample
// data.
#include <cstdint>

#include "tonegen/engine/Private.h"

struct PassSpec {
  int32_t amplitude;  // percent of full scale; the pass runs when > 0
  int16_t frequency;  // Hz; the pass runs when > 0
  uint8_t waveform;   // TTGWave ordinal; above tgNoise plays as noise
  int16_t thousandths = 0;  // of a hertz above `frequency` (the tone only)
};

struct SampleFormat {
  bool is16Bit;
  bool stereo;
  int32_t rate100;  // the sample rate divided by 100
  double silence;   // 0 or 128
};

// Writes the sample data: silence plus every audible pass. Each pass writes
// whole frames while the frame's first byte lies inside dataSize, so an odd
// dataSize lets the last frame reach up to 3 bytes into the spare bytes
// behind the data, which must hold silence already. Noise draws from the process-wide generator, pass
// after pass, frame after frame.
void MixPasses(const PassSpec* passes, int count, const SampleFormat& format, uint8_t* data, int32_t dataSize);
