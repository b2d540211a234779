/*
 * Checks DecodeJpeg on the picture file named by ORVANTA_PICTURE_JPEG: its dimensions, components
 * and first pixels, and then how damaged or oversized input is refused. Each test reads the file
 * anew and edits its own copy of the bytes, so the tests share no state. A refusal must arrive as
 * EInvalidGraphic, and for the GIF header and the oversized frames the message is checked too, so
 * that the right exception for the wrong reason does not pass.
 */
#include "gui/Jpeg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <iterator>
#include <vector>

namespace {

// A file that cannot be opened gives an empty vector, not an error, so a caller has to check for
// that itself.
std::vector<uint8_t> ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(JpegTest, DecodesTheProgramsPictureWithLibjpeg) {
  const std::vector<uint8_t> jpeg = ReadFile(ORVANTA_PICTURE_JPEG);
  ASSERT_FALSE(jpeg.empty());
  const DecodedJpeg picture = DecodeJpeg(jpeg.data(), jpeg.size());
  EXPECT_EQ(picture.width, 300);
  EXPECT_EQ(picture.height, 168);
  EXPECT_EQ(picture.components, 3);
  ASSERT_EQ(picture.rgb.size(), 300u * 168u * 3u);
  // The first pixels as libjpeg-turbo decodes them (make-art.py drew a dark
  // blue top-left corner); a new drawing needs new values here.
  const std::vector<uint8_t> first(picture.rgb.begin(), picture.rgb.begin() + 9);
  EXPECT_EQ(first, (std::vector<uint8_t>{41, 77, 103, 39, 69, 97, 50, 75, 105}));
}

TEST(JpegTest, BrokenDataIsAnInvalidGraphicWithLibjpegsReason) {
  std::vector<uint8_t> jpeg = ReadFile(ORVANTA_PICTURE_JPEG);
  EXPECT_THROW(DecodeJpeg(nullptr, 0), EInvalidGraphic);
  const std::vector<uint8_t> notJpeg = {'G', 'I', 'F', '8', '9', 'a', 0, 0};
  try {
    DecodeJpeg(notJpeg.data(), notJpeg.size());
    ADD_FAILURE() << "accepted a GIF header";
  } catch (const EInvalidGraphic& e) {
    EXPECT_NE(std::string(e.what()).find("JPEG"), std::string::npos) << e.what();
  }
  jpeg.resize(200);  // cut inside the tables: libjpeg stops with an error
  EXPECT_THROW(DecodeJpeg(jpeg.data(), jpeg.size()), EInvalidGraphic);
}

// The program's picture with its frame header claiming other dimensions: a
// dozen bytes must not make the decoder allocate gigabytes.
TEST(JpegTest, PictureLargerThanAWindowCanShowIsRefusedBeforeDecoding) {
  const std::vector<uint8_t> original = ReadFile(ORVANTA_PICTURE_JPEG);
  const uint8_t sof0[] = {0xFF, 0xC0};
  const auto frame = std::search(original.begin(), original.end(), std::begin(sof0), std::end(sof0));
  ASSERT_NE(frame, original.end());
  // The marker takes two bytes, the length two and the precision one, so the height starts 5 bytes
  // in and the width 7, both with the high byte first.
  const size_t at = size_t(frame - original.begin()) + 5;  // marker, length, precision
  struct Case { unsigned height, width; bool accepted; };
  // 16385 on either side is refused, while a height of 16384 passes. The row 8192 by 4097 keeps
  // both sides below that but has 33562624 pixels, so it tests the area.
  for (const Case c : {Case{30945, 32768, false}, Case{16385, 8, false}, Case{8, 16385, false},
                       Case{8192, 4097, false}, Case{16384, 16, true}, Case{168, 300, true}}) {
    std::vector<uint8_t> jpeg = original;
    jpeg[at] = uint8_t(c.height >> 8), jpeg[at + 1] = uint8_t(c.height);
    jpeg[at + 2] = uint8_t(c.width >> 8), jpeg[at + 3] = uint8_t(c.width);
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    if (c.accepted) {
      // The compressed data is still that of the 300 by 168 picture, so only the buffer size is
      // compared: 16 x 16384 x 3 is 786432 bytes.
      EXPECT_EQ(DecodeJpeg(jpeg.data(), jpeg.size()).rgb.size(), size_t{c.width} * c.height * 3);
      continue;
    }
    try {
      DecodeJpeg(jpeg.data(), jpeg.size());
      ADD_FAILURE() << "decoded";
    } catch (const EInvalidGraphic& e) {
      EXPECT_NE(std::string(e.what()).find("too large"), std::string::npos) << e.what();
    }
  }
}

}  // namespace
