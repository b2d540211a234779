#include "platform/sound/FadeOut.h"

#include <cstring>

namespace platform::sound {
namespace {

constexpr size_t kFadeMilliseconds = 5;
constexpr uint8_t kSilence8 = 128;

// One sample scaled by gain (0..1) around its format's silence.
void ScaleSample(const uint8_t* in, uint8_t* out, int bits, double gain) {
  if (bits == 16) {
    const auto value = static_cast<int16_t>(uint16_t(in[0] | in[1] << 8));
    const auto scaled = static_cast<uint16_t>(static_cast<int16_t>(value * gain));
    out[0] = uint8_t(scaled & 0xFF);
    out[1] = uint8_t(scaled >> 8);
  } else {
    const int centred = int{in[0]} - kSilence8;
    out[0] = uint8_t(kSilence8 + static_cast<int>(centred * gain));
  }
}

}  // namespace

size_t FadeOutFrames(const WaveImage& wave) {
  const size_t frames = size_t{wave.rate} * kFadeMilliseconds / 1000;
  return frames > 0 ? frames : 1;
}

std::vector<uint8_t> MakeSilence(const WaveImage& wave, size_t frames) {
  return std::vector<uint8_t>(frames * wave.frameBytes, wave.bitsPerSample == 8 ? kSilence8 : 0);
}

std::vector<uint8_t> MakeFadeOut(const WaveImage& wave, size_t from, bool loop, size_t frames) {
  std::vector<uint8_t> fade = MakeSilence(wave, frames);
  const size_t sampleBytes = wave.bitsPerSample / 8;
  size_t frame = from;
  for (size_t i = 0; i < frames; ++i, ++frame) {
    if (frame >= wave.frames) {
      if (!loop || wave.frames == 0) break;  // the rest stays silent
      frame = 0;
    }
    const double gain = double(frames - i) / double(frames + 1);
    const uint8_t* in = wave.samples + frame * wave.frameBytes;
    uint8_t* out = fade.data() + i * wave.frameBytes;
    for (size_t s = 0; s < wave.channels; ++s) {
      ScaleSample(in + s * sampleBytes, out + s * sampleBytes, wave.bitsPerSample, gain);
    }
  }
  return fade;
}

}  // namespace platform::sound
