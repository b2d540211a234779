#pragma once
// One encoded FLAC frame, kept so that it can be written again and again
// under another number: its header fields apart from the number, its body
// (subframes and padding), and the body's share of the frame's CRC-16.
//
// A frame is laid out as: sync and blocking strategy (2 bytes), block size
// and rate codes, channels and sample size (2 bytes), the frame's or first
// sample's number in a UTF-8-like code (1 to 7 bytes), the block size and
// rate where their codes say they follow (0 to 4 bytes), CRC-8 of all that;
// then the body, then CRC-16 (big-endian) of everything before it.
#include <cstddef>
#include <cstdint>
#include <vector>

class FlacFrame {
 public:
  // Takes a frame as an encoder wrote it; Valid() tells whether it parsed.
  static FlacFrame Parse(const uint8_t* bytes, size_t size, uint32_t samples);

  bool Valid() const { return valid_; }
  uint32_t Samples() const { return samples_; }

  // Appends the frame numbered by its first sample (a variable block size
  // stream's header), with both checksums made anew.
  void AppendNumbered(uint64_t firstSample, std::vector<uint8_t>& out) const;

 private:
  bool valid_ = false;
  uint32_t samples_ = 0;
  uint8_t codes_[2] = {};          // block size and rate codes, channels and sample size
  std::vector<uint8_t> extras_;    // block size and rate after the number
  std::vector<uint8_t> body_;
  uint16_t bodyCrc_ = 0;           // CRC-16 of the body alone
  uint16_t bodyShift_ = 0;         // x^(8 * body bytes) mod the CRC-16 polynomial
};

// The frame header's CRC-8 (polynomial 0x07) and the frame's CRC-16
// (polynomial 0x8005), both starting from 0.
uint8_t FlacCrc8(const uint8_t* bytes, size_t size);
uint16_t FlacCrc16(const uint8_t* bytes, size_t size, uint16_t crc = 0);
