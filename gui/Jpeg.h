#pragma once
// Decoding a JPEG picture with libjpeg. Only decompression is needed: the
// pictures are drawn, never written.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "gui/SysUtils.h"

// A picture that is not a JPEG libjpeg can decode.
class EInvalidGraphic : public Exception {
 public:
  using Exception::Exception;
};

struct DecodedJpeg {
  int width = 0;
  int height = 0;
  int components = 0;          // as stored: 1 grey, 3 colour
  std::vector<uint8_t> rgb;    // width * height * 3 bytes, rows top first
};

// Throws EInvalidGraphic with libjpeg's own message when the data is broken,
// or when the picture is too large to hold (more than 16384 pixels a side or
// 2^25 pixels in all).
DecodedJpeg DecodeJpeg(const uint8_t* data, size_t size);
