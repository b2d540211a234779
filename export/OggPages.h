#pragma once
// Ogg pages passed through with the stream's serial number set: libsndfile
// draws a stream's serial number at random, which would make the same
// export differ from run to run in those four bytes and in every page's
// checksum. The pages come as the library writes them (a page's header and
// body in any number of pieces); each goes out whole once its last byte is
// in, with the serial number given and its CRC made anew.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

class OggPages {
 public:
  // `put`: a whole page, and the offset of its first byte in the stream.
  using Put = std::function<bool(const uint8_t* page, size_t size, uint64_t at)>;
  OggPages(uint32_t serial, Put put) : serial_(serial), put_(std::move(put)) {}

  // Takes the next bytes of the stream; false once `put` failed.
  bool Take(const uint8_t* data, size_t size);
  // Bytes held that are not a whole page yet: none at a stream's end.
  size_t Held() const { return held_.size(); }

 private:
  const uint32_t serial_;
  Put put_;
  std::vector<uint8_t> held_;
  uint64_t start_ = 0;  // the stream offset of held_'s first byte
};

// The page checksum: CRC-32, polynomial 0x04C11DB7, from 0, not reflected.
uint32_t OggCrc(const uint8_t* bytes, size_t size);

// A serial number for the stream from the bytes that describe it.
uint32_t SerialOf(const std::vector<uint8_t>& description);
