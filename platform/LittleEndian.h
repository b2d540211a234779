#pragma once
// Little-endian fields, lowest byte first whatever the machine: the WAV
// header and its chunks, the stored partial table, FLAC's comment block, an
// Ogg page's serial and checksum. One writer and one reader for them all.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

// The `bytes` lowest bytes of `value` at `at`.
inline void PutLittle(uint8_t* at, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

// The same, appended to `out`.
inline void AppendLittle(std::vector<uint8_t>& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// The field of `bytes` bytes at `at`.
inline uint64_t ReadLittle(const uint8_t* at, int bytes) {
  uint64_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = value << 8 | at[i];
  return value;
}

}  // namespace platform
