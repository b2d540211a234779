#include "platform/sound/WaveImage.h"

#include <cstring>

#include "platform/LittleEndian.h"

namespace platform::sound {
namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kMaxChannels = 8;

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(ReadLittle(p, 2)); }
uint32_t Le32(const uint8_t* p) { return static_cast<uint32_t>(ReadLittle(p, 4)); }
bool Tag(const uint8_t* p, const char* tag) { return std::memcmp(p, tag, 4) == 0; }

// The "fmt " chunk's fields, checked for a format this player plays.
bool ReadFormat(const uint8_t* body, uint32_t size, WaveImage& wave) {
  if (size < 16 || Le16(body) != kFormatPcm) return false;
  wave.channels = Le16(body + 2);
  wave.rate = Le32(body + 4);
  const uint16_t blockAlign = Le16(body + 12);
  wave.bitsPerSample = Le16(body + 14);
  if (wave.channels == 0 || wave.channels > kMaxChannels || wave.rate == 0) return false;
  if (wave.bitsPerSample != 8 && wave.bitsPerSample != 16) return false;
  wave.frameBytes = uint16_t(wave.channels * (wave.bitsPerSample / 8));
  return blockAlign == wave.frameBytes;
}

}  // namespace

std::optional<WaveImage> ParseWaveImage(const void* image) {
  if (image == nullptr) return std::nullopt;
  const auto* base = static_cast<const uint8_t*>(image);
  // The RIFF header: tag, size (counting from byte 8), form type.
  if (!Tag(base, "RIFF")) return std::nullopt;
  const uint64_t end = uint64_t{Le32(base + 4)} + 8;
  if (end < 12 || !Tag(base + 8, "WAVE")) return std::nullopt;

  WaveImage wave;
  bool haveFormat = false;
  uint64_t at = 12;
  while (at + 8 <= end) {
    const uint8_t* chunk = base + at;
    const uint32_t size = Le32(chunk + 4);
    const uint64_t bodyEnd = at + 8 + size;
    if (bodyEnd > end) return std::nullopt;
    if (Tag(chunk, "fmt ")) {
      if (haveFormat || !ReadFormat(chunk + 8, size, wave)) return std::nullopt;
      haveFormat = true;
    } else if (Tag(chunk, "data")) {
      if (!haveFormat) return std::nullopt;  // the samples mean nothing yet
      wave.samples = chunk + 8;
      wave.frames = size / wave.frameBytes;
      return wave;
    }
    at = bodyEnd + (size & 1);  // chunks start on even offsets
  }
  return std::nullopt;
}

}  // namespace platform::sound
