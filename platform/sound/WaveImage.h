#pragma once
// Reading the format and sample data of an in-memory RIFF/WAVE image, the
// way the sound player gets it: a bare address whose first eight bytes say
// how long the image is. The reader trusts that RIFF size and nothing else:
// every chunk must lie inside it, and anything that does not add up (a chunk
// running past the end, no "fmt " or "data" chunk, a format this player does
// not play) makes the image unplayable rather than guessed at.
//
// Playable: PCM (format tag 1), 16-bit signed little-endian or 8-bit
// unsigned samples, 1 to 8 interleaved channels, any non-zero rate.
#include <cstddef>
#include <cstdint>
#include <optional>

namespace platform::sound {

struct WaveImage {
  const uint8_t* samples = nullptr;  // first byte of the data chunk, in place
  size_t frames = 0;                 // whole frames in the data chunk
  uint32_t rate = 0;                 // frames per second
  uint16_t channels = 0;
  uint16_t bitsPerSample = 0;        // 16 (signed LE) or 8 (unsigned)
  uint16_t frameBytes = 0;           // channels * bitsPerSample / 8

  size_t Bytes() const { return frames * frameBytes; }
};

// Whether two images play on streams set up alike (rate, channels, width).
inline bool SameFormat(const WaveImage& a, const WaveImage& b) {
  return a.rate == b.rate && a.channels == b.channels && a.bitsPerSample == b.bitsPerSample;
}

// The playable description of `image`, or nothing when it is not a
// well-formed image this player can play. Reads only the bytes that the
// image's RIFF header counts.
std::optional<WaveImage> ParseWaveImage(const void* image);

}  // namespace platform::sound
