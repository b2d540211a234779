#pragma once
// Reading samples out of a generator's image.
#include <cstdint>
#include <ostream>
#include <vector>

#include "tonegen/ToneGen.h"

// The byte at offset i of the sample data (after the 44-byte header).
inline uint8_t DataByte(const TToneGen& g, int32_t i) { return g.GetDataBuffer()[kWaveHeaderSize + i]; }

// The 16-bit sample at index i of the sample data.
inline int16_t Sample16(const TToneGen& g, int32_t i) {
  const uint8_t* p = g.GetDataBuffer() + kWaveHeaderSize + 2 * i;
  return static_cast<int16_t>(static_cast<uint16_t>(p[0] | p[1] << 8));
}

inline std::vector<int> Samples16(const TToneGen& g, int32_t first, int32_t count) {
  std::vector<int> out;
  for (int32_t i = first; i < first + count; ++i) out.push_back(Sample16(g, i));
  return out;
}

inline std::vector<int> Bytes(const TToneGen& g, int32_t first, int32_t count) {
  std::vector<int> out;
  for (int32_t i = first; i < first + count; ++i) out.push_back(DataByte(g, i));
  return out;
}

// The whole image as bytes.
inline std::vector<uint8_t> Image(const TToneGen& g) {
  return {g.GetDataBuffer(), g.GetDataBuffer() + g.DataBufferSize()};
}

// Value and length of each run of equal values, in order.
struct SampleRun {
  int value;
  int length;
  bool operator==(const SampleRun&) const = default;
  friend std::ostream& operator<<(std::ostream& os, const SampleRun& r) {
    return os << r.length << " x " << r.value;
  }
};
inline std::vector<SampleRun> Runs(const std::vector<int>& values) {
  std::vector<SampleRun> out;
  for (const int v : values) {
    if (!out.empty() && out.back().value == v)
      ++out.back().length;
    else
      out.push_back({v, 1});
  }
  return out;
}
