#include "export/FlacFrame.h"

#include <array>

namespace {

constexpr uint16_t kCrc16Polynomial = 0x8005;

constexpr std::array<uint16_t, 256> MakeCrc16Table() {
  std::array<uint16_t, 256> table{};
  for (uint32_t byte = 0; byte < 256; ++byte) {
    uint32_t crc = byte << 8;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x8000) ? (crc << 1) ^ kCrc16Polynomial : crc << 1;
    table[byte] = static_cast<uint16_t>(crc);
  }
  return table;
}
constexpr std::array<uint16_t, 256> kCrc16Table = MakeCrc16Table();

// a * b mod the CRC-16 polynomial, both as polynomials over GF(2).
uint16_t MultiplyMod(uint16_t a, uint16_t b) {
  uint32_t product = 0;
  for (int bit = 0; bit < 16; ++bit)
    if (b & (1u << bit)) product ^= uint32_t{a} << bit;
  for (int bit = 31; bit >= 16; --bit)
    if (product & (1u << bit)) product ^= (uint32_t{kCrc16Polynomial} | 0x10000u) << (bit - 16);
  return static_cast<uint16_t>(product);
}

// The length of the UTF-8-like number that starts with `lead`; 0 if invalid.
int NumberLength(uint8_t lead) {
  if (lead < 0x80) return 1;
  for (int length = 2; length <= 7; ++length)
    if (static_cast<unsigned>(lead >> (7 - length)) == ((0xFFu >> (7 - length)) & ~1u)) return length;
  return 0;
}

void AppendNumber(uint64_t value, std::vector<uint8_t>& out) {
  if (value < 0x80) {
    out.push_back(static_cast<uint8_t>(value));
    return;
  }
  int length = 2;
  while (length < 7 && value >= (uint64_t{1} << (5 * length + 1))) ++length;
  const uint8_t lead = static_cast<uint8_t>(0xFF00 >> length);  // `length` ones, then a zero
  out.push_back(static_cast<uint8_t>(lead | (value >> (6 * (length - 1)))));
  for (int i = length - 2; i >= 0; --i) out.push_back(static_cast<uint8_t>(0x80 | ((value >> (6 * i)) & 0x3F)));
}

}  // namespace

uint8_t FlacCrc8(const uint8_t* bytes, size_t size) {
  uint8_t crc = 0;
  for (size_t i = 0; i < size; ++i) {
    crc ^= bytes[i];
    for (int bit = 0; bit < 8; ++bit) crc = static_cast<uint8_t>((crc & 0x80) ? (crc << 1) ^ 0x07 : crc << 1);
  }
  return crc;
}

uint16_t FlacCrc16(const uint8_t* bytes, size_t size, uint16_t crc) {
  for (size_t i = 0; i < size; ++i) crc = static_cast<uint16_t>((crc << 8) ^ kCrc16Table[(crc >> 8) ^ bytes[i]]);
  return crc;
}

FlacFrame FlacFrame::Parse(const uint8_t* bytes, size_t size, uint32_t samples) {
  FlacFrame frame;
  if (size < 4 + 1 + 1 + 2 || bytes[0] != 0xFF || (bytes[1] & 0xFE) != 0xF8) return frame;
  const int number = NumberLength(bytes[4]);
  const int sizeCode = bytes[2] >> 4, rateCode = bytes[2] & 0x0F;
  const size_t extras = (sizeCode == 6 ? 1 : sizeCode == 7 ? 2 : 0) + (rateCode == 12 ? 1 : rateCode >= 13 && rateCode <= 14 ? 2 : 0);
  const size_t header = 4 + static_cast<size_t>(number) + extras;  // before its CRC-8
  if (number == 0 || header + 1 + 2 > size || FlacCrc8(bytes, header) != bytes[header]) return frame;
  if (FlacCrc16(bytes, size - 2) != (bytes[size - 2] << 8 | bytes[size - 1])) return frame;
  frame.codes_[0] = bytes[2];
  frame.codes_[1] = bytes[3];
  frame.extras_.assign(bytes + 4 + number, bytes + header);
  frame.body_.assign(bytes + header + 1, bytes + size - 2);
  frame.bodyCrc_ = FlacCrc16(frame.body_.data(), frame.body_.size());
  // Feeding a zero byte multiplies the CRC by x^8: so, from 1, gives x^(8n).
  const std::vector<uint8_t> zeros(frame.body_.size(), 0);
  frame.bodyShift_ = FlacCrc16(zeros.data(), zeros.size(), 1);
  frame.samples_ = samples;
  frame.valid_ = true;
  return frame;
}

void FlacFrame::AppendNumbered(uint64_t firstSample, std::vector<uint8_t>& out) const {
  const size_t start = out.size();
  out.insert(out.end(), {0xFF, 0xF9, codes_[0], codes_[1]});  // 0xF9: numbered by sample
  AppendNumber(firstSample, out);
  out.insert(out.end(), extras_.begin(), extras_.end());
  out.push_back(FlacCrc8(out.data() + start, out.size() - start));
  const uint16_t headerCrc = FlacCrc16(out.data() + start, out.size() - start);
  // CRC(header, body) = CRC(header) * x^(8 * body bytes) + CRC(body): the CRC is linear.
  const uint16_t crc = MultiplyMod(headerCrc, bodyShift_) ^ bodyCrc_;
  out.insert(out.end(), body_.begin(), body_.end());
  out.push_back(static_cast<uint8_t>(crc >> 8));
  out.push_back(static_cast<uint8_t>(crc));
}
