#include "gui/Jpeg.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

namespace {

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

}  // namespace
