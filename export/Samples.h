#pragma once
// The samples of a step's image as the generator lays them out: 16-bit
// signed little-endian, or 8-bit unsigned around 128; channels interleaved.
// Every reader and writer of an export's samples goes through these two.
#include <cstddef>
#include <cstdint>

// Sample `index` at its own width: -32768..32767 for 16 bits, -128..127 for 8.
inline int32_t SampleAt(const uint8_t* data, size_t index, int bits) {
  if (bits == 16) return static_cast<int16_t>(data[2 * index] | data[2 * index + 1] << 8);
  return int32_t{data[index]} - 128;
}

// Stores `value` (in SampleAt's range for `bits`) as sample `index`.
inline void PutSample(uint8_t* data, size_t index, int bits, int32_t value) {
  if (bits == 16) {
    data[2 * index] = static_cast<uint8_t>(value);
    data[2 * index + 1] = static_cast<uint8_t>(value >> 8);
  } else {
    data[index] = static_cast<uint8_t>(value + 128);
  }
}
