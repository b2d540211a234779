#include "platform/sound/FadeOut.h"

#include <cstring>

#include "platform/Samples.h"

namespace platform::sound {
namespace {

constexpr uint8_t kSilence8 = 128;

}  // namespace

size_t FadeOutFrames(const WaveImage& wave) { return static_cast<size_t>(FadeFrames(wave.rate)); }

std::vector<uint8_t> MakeSilence(const WaveImage& wave, size_t frames) {
  return std::vector<uint8_t>(frames * wave.frameBytes, wave.bitsPerSample == 8 ? kSilence8 : 0);
}

std::vector<uint8_t> MakeFadeOut(const WaveImage& wave, size_t from, bool loop, size_t frames) {
  std::vector<uint8_t> fade = MakeSilence(wave, frames);
  size_t frame = from;
  for (size_t i = 0; i < frames; ++i, ++frame) {
    if (frame >= wave.frames) {
      if (!loop || wave.frames == 0) break;  // the rest stays silent
      frame = 0;
    }
    const uint8_t* in = wave.samples + frame * wave.frameBytes;
    uint8_t* out = fade.data() + i * wave.frameBytes;
    for (size_t s = 0; s < wave.channels; ++s)
      PutSample(out, s, wave.bitsPerSample, FadedSample(SampleAt(in, s, wave.bitsPerSample), frames - i, frames));
  }
  return fade;
}

}  // namespace platform::sound
