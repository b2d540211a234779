#pragma once
// The sample conversions, in one place: samples as the generator lays them
// out (16-bit signed little-endian, or 8-bit unsigned around 128; channels
// interleaved), read and written by the synthesis's envelope, the sound
// player's volume and fade, and the export's fade, resampler and encoders.
#include <cstddef>
#include <cstdint>

namespace platform {

// Sample `index` at its own width: -32768..32767 for 16 bits, -128..127 for 8.
inline int32_t SampleAt(const uint8_t* data, size_t index, int bits) {
  if (bits == 16) return static_cast<int16_t>(data[2 * index] | data[2 * index + 1] << 8);
  return int32_t{data[index]} - 128;
}

// Stores `value` (in SampleAt's range for `bits`; a 16-bit value keeps its
// low 16 bits) as sample `index`.
inline void PutSample(uint8_t* data, size_t index, int bits, int32_t value) {
  if (bits == 16) {
    data[2 * index] = static_cast<uint8_t>(value);
    data[2 * index + 1] = static_cast<uint8_t>(value >> 8);
  } else {
    data[index] = static_cast<uint8_t>(value + 128);
  }
}

// The short fade that ends a sound without a click: a sample `left` frames
// from the end of a fade of `frames` (left = frames at its first frame, 1 at
// its last), scaled by left / (frames + 1), toward zero: from just under
// full to just over silence.
inline int32_t FadedSample(int32_t value, uint64_t left, uint64_t frames) {
  return static_cast<int32_t>(value * static_cast<int64_t>(left) / static_cast<int64_t>(frames + 1));
}

// The fade's length, 5 ms: frames at `rate`, at least 1.
inline uint64_t FadeFrames(uint32_t rate) {
  const uint64_t frames = uint64_t{rate} * 5 / 1000;
  return frames > 0 ? frames : 1;
}

}  // namespace platform
