#pragma once
// The partial table's stored form, the binary property AMArrayData: 4-byte
// little-endian fields, first the index of the last row stored (always 7
// when written), then per row the amplitude (sign-extended to 32 bits), the
// waveform (zero-extended) and the frequency's four bytes as they are. The
// generator reads and writes it (Partials.cpp); a preset's check reads it
// too (cli/Preset.cpp).
#include <bit>
#include <cstddef>
#include <cstdint>

#include "component/Stream.h"
#include "tonegen/Waveform.h"
#include "platform/LittleEndian.h"

constexpr size_t kPartialFieldBytes = 4;
constexpr size_t kPartialRowBytes = 3 * kPartialFieldBytes;

// Where row r starts: after the row index.
constexpr size_t PartialRowOffset(size_t row) { return kPartialFieldBytes + row * kPartialRowBytes; }

inline uint32_t DecodePartialField(const uint8_t* bytes) {
  return static_cast<uint32_t>(platform::ReadLittle(bytes, kPartialFieldBytes));
}

inline void EncodePartialField(uint32_t value, uint8_t* bytes) {
  platform::PutLittle(bytes, value, kPartialFieldBytes);
}

// A row's three fields as stored, before the generator narrows them.
struct StoredPartialRow {
  int32_t amplitude;
  uint32_t waveform;
  float frequency;
};

inline StoredPartialRow DecodePartialRow(const uint8_t* bytes) {
  return {static_cast<int32_t>(DecodePartialField(bytes)), DecodePartialField(bytes + kPartialFieldBytes),
          std::bit_cast<float>(DecodePartialField(bytes + 2 * kPartialFieldBytes))};
}

// Reads the stored table into the eight rows' fields, each field stored as
// soon as it is read whole, unchecked; rows beyond the eighth are read and
// dropped. A stream that ends early throws EReadError after storing what
// came before the cut.
void ReadPartialTable(TStream& stream, int16_t* amplitudes, TTGWave* waveforms, float* frequencies);
