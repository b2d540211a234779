#include "platform/sound/Volume.h"

#include "platform/Samples.h"

namespace platform::sound {
namespace {

constexpr int32_t kHalfMax = 0xFFFF;

}  // namespace

void ApplyVolume(uint8_t* data, size_t frames, const WaveImage& format, uint32_t volume) {
  if (volume == kFullVolume) return;
  const int32_t halves[2] = {static_cast<int32_t>(volume & 0xFFFF), static_cast<int32_t>(volume >> 16)};
  const int bits = format.bitsPerSample;
  for (size_t f = 0; f < frames; ++f) {
    uint8_t* frame = data + f * format.frameBytes;
    for (size_t c = 0; c < format.channels; ++c)
      PutSample(frame, c, bits, SampleAt(frame, c, bits) * halves[c % 2] / kHalfMax);
  }
}

}  // namespace platform::sound
