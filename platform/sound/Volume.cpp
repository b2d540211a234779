#include "platform/sound/Volume.h"

namespace platform::sound {
namespace {

constexpr int32_t kHalfMax = 0xFFFF;
constexpr int kSilence8 = 128;

}  // namespace

void ApplyVolume(uint8_t* data, size_t frames, const WaveImage& format, uint32_t volume) {
  if (volume == kFullVolume) return;
  const int32_t halves[2] = {static_cast<int32_t>(volume & 0xFFFF), static_cast<int32_t>(volume >> 16)};
  const size_t sampleBytes = format.bitsPerSample / 8;
  for (size_t f = 0; f < frames; ++f) {
    for (size_t c = 0; c < format.channels; ++c) {
      const int32_t half = halves[c % 2];
      uint8_t* p = data + f * format.frameBytes + c * sampleBytes;
      if (sampleBytes == 2) {
        const int32_t value = static_cast<int16_t>(uint16_t(p[0] | p[1] << 8));
        const auto scaled = static_cast<uint16_t>(static_cast<int16_t>(value * half / kHalfMax));
        p[0] = uint8_t(scaled & 0xFF);
        p[1] = uint8_t(scaled >> 8);
      } else {
        p[0] = uint8_t(kSilence8 + (int32_t{p[0]} - kSilence8) * half / kHalfMax);
      }
    }
  }
}

}  // namespace platform::sound
