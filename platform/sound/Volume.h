#pragma once
// The program's own playback volume, applied to the samples as they go to
// the sound server, so that it never touches the volume of the device or of
// another program. A volume word holds the left channel's volume in its low
// 16 bits and the right channel's in its high 16 bits, 0 (silent) to 65535
// (full); a sample becomes sample × volume / 65535, truncated toward zero
// (around 128 for 8-bit samples). Full volume leaves the samples exactly as
// they are. Even channels (the first, the left) take the left volume, odd
// ones the right; a mono sound takes the left volume.
#include <cstddef>
#include <cstdint>

#include "platform/sound/WaveImage.h"

namespace platform::sound {

inline constexpr uint32_t kFullVolume = 0xFFFFFFFF;

// Scales `frames` frames of `format`'s layout at `data` in place.
void ApplyVolume(uint8_t* data, size_t frames, const WaveImage& format, uint32_t volume);

}  // namespace platform::sound
