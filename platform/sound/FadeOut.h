#pragma once
// The short fade that ends a stopped sound: instead of cutting the wave off
// mid-swing (a click), the player follows the frames already queued with a
// few milliseconds more of the same sound, scaled down to silence. The fade
// is a copy; the image itself is never written.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/sound/WaveImage.h"

namespace platform::sound {

// Length of the fade in frames: about 5 ms at the image's rate, at least 1.
size_t FadeOutFrames(const WaveImage& wave);

// `frames` frames of the image starting at frame `from`, wrapping to the
// start when `loop` is set and padded with silence past the end otherwise,
// scaled by a gain falling linearly from just under 1 to just over 0 (silence
// being 0 for 16-bit and 128 for 8-bit samples).
std::vector<uint8_t> MakeFadeOut(const WaveImage& wave, size_t from, bool loop, size_t frames);

// `frames` frames of silence in the image's format.
std::vector<uint8_t> MakeSilence(const WaveImage& wave, size_t frames);

}  // namespace platform::sound
