#include "export/OggPages.h"

#include <array>

#include "platform/LittleEndian.h"

namespace {

constexpr std::array<uint32_t, 256> MakeTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t byte = 0; byte < 256; ++byte) {
    uint32_t crc = byte << 24;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    table[byte] = crc;
  }
  return table;
}
constexpr std::array<uint32_t, 256> kTable = MakeTable();

constexpr size_t kHeaderBytes = 27;  // before the segment table
constexpr size_t kSerialAt = 14, kCrcAt = 22, kSegmentsAt = 26;

}  // namespace

uint32_t OggCrc(const uint8_t* bytes, size_t size) {
  uint32_t crc = 0;
  for (size_t i = 0; i < size; ++i) crc = (crc << 8) ^ kTable[(crc >> 24) ^ bytes[i]];
  return crc;
}

uint32_t SerialOf(const std::vector<uint8_t>& description) {
  uint32_t hash = 2166136261u;  // FNV-1a
  for (const uint8_t byte : description) hash = (hash ^ byte) * 16777619u;
  return hash;
}

bool OggPages::Take(const uint8_t* data, size_t size) {
  held_.insert(held_.end(), data, data + size);
  size_t used = 0;
  for (;;) {
    const uint8_t* page = held_.data() + used;
    const size_t left = held_.size() - used;
    if (left < kHeaderBytes || left < kHeaderBytes + page[kSegmentsAt]) break;
    const size_t segments = page[kSegmentsAt];
    size_t bytes = kHeaderBytes + segments;
    for (size_t s = 0; s < segments; ++s) bytes += page[kHeaderBytes + s];
    if (left < bytes) break;
    uint8_t* whole = held_.data() + used;
    platform::PutLittle(whole + kSerialAt, serial_, 4);
    platform::PutLittle(whole + kCrcAt, 0, 4);
    platform::PutLittle(whole + kCrcAt, OggCrc(whole, bytes), 4);
    if (!put_(whole, bytes, start_ + used)) return false;
    used += bytes;
  }
  held_.erase(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(used));
  start_ += used;
  return true;
}
