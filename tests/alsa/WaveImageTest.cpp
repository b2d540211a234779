// The image reader and the fade need no sound server.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

#include "TestSound.h"
#include "platform/sound/FadeOut.h"
#include "platform/sound/WaveImage.h"

namespace {

using alsa_test::WaveImageBytes;
using platform::sound::ParseWaveImage;
using platform::sound::WaveImage;

// Overwrites four bytes in place, low byte first as WAV stores its numbers. The image never grows,
// so at + 4 must lie within it. 0xFFFFFFF0 at 40 becomes F0 FF FF FF.
void SetLe32(std::vector<uint8_t>& image, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) image[at + size_t(i)] = uint8_t(value >> (8 * i));
}
void SetLe16(std::vector<uint8_t>& image, size_t at, uint16_t value) {
  image[at] = uint8_t(value);
  image[at + 1] = uint8_t(value >> 8);
}

// A copy of `image` in a heap block exactly as long as its RIFF chunk says,
// so that AddressSanitizer catches any read past it.
std::unique_ptr<uint8_t[]> Exact(const std::vector<uint8_t>& image) {
  uint32_t riff = 0;
  std::memcpy(&riff, image.data() + 4, 4);
  // The RIFF size leaves out the 8 bytes of the chunk's own id and size, so a size of 46 stands
  // for 54 bytes and an edited size of 2 for a block of 10. The minimum keeps the copy inside the
  // source when the size claims more than there is.
  const size_t length = std::min<size_t>(size_t{riff} + 8, image.size());
  auto block = std::make_unique<uint8_t[]>(length);
  std::memcpy(block.get(), image.data(), length);
  return block;
}

TEST(WaveImageTest, ReadsTheFormatAndDataOfWellFormedImages) {
  struct Case {
    uint32_t rate;
    int channels, bits;
    // The expected frames are the data bytes divided by the bytes per frame, rounded down: 9 bytes
    // of 8-bit stereo make 4 frames of 2. An empty data chunk is still a valid image, with 0
    // frames.
    size_t dataBytes, frames;
  } cases[] = {
      {96000, 1, 16, 200, 100}, {44100, 2, 16, 400, 100}, {44100, 1, 8, 7, 7},
      {96000, 2, 8, 9, 4},  // a trailing half frame is not played
      {8000, 1, 16, 0, 0},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> bytes = WaveImageBytes(c.rate, c.channels, c.bits, std::vector<uint8_t>(c.dataBytes, 1));
    const auto exact = Exact(bytes);
    const std::optional<WaveImage> wave = ParseWaveImage(exact.get());
    ASSERT_TRUE(wave.has_value()) << c.rate << "/" << c.channels << "/" << c.bits;
    EXPECT_EQ(wave->rate, c.rate);
    EXPECT_EQ(wave->channels, c.channels);
    EXPECT_EQ(wave->bitsPerSample, c.bits);
    EXPECT_EQ(wave->frames, c.frames);
    // The samples pointer leads into the caller's block, just past the 44 header bytes, so the
    // block must outlive the parsed result.
    EXPECT_EQ(wave->samples, exact.get() + 44);
  }
}

TEST(WaveImageTest, SkipsUnknownChunksAndTheirPadding) {
  std::vector<uint8_t> bytes = WaveImageBytes(44100, 1, 16, std::vector<uint8_t>(10, 1));
  // An odd-sized "LIST" chunk (with its pad byte) between "fmt " and "data".
  const std::vector<uint8_t> list = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
  // The "fmt " chunk ends at 12 + 8 + 16 = 36, where "data" began. The size field of the new chunk
  // says 3, yet it takes 12 bytes with its header and pad; a reader that ignored the pad would
  // look for "data" one byte too early.
  bytes.insert(bytes.begin() + 36, list.begin(), list.end());
  // The RIFF size must grow with the insertion to 58, or Exact would cut the last 12 bytes off the
  // block.
  SetLe32(bytes, 4, 36 + 10 + uint32_t(list.size()));
  const auto exact = Exact(bytes);
  const std::optional<WaveImage> wave = ParseWaveImage(exact.get());
  ASSERT_TRUE(wave.has_value());
  EXPECT_EQ(wave->samples, exact.get() + 44 + list.size());
  EXPECT_EQ(wave->frames, 5u);
}

TEST(WaveImageTest, RejectsMalformedImagesWithoutReadingPastTheRiffChunk) {
  using Edit = std::function<void(std::vector<uint8_t>&)>;
  const struct {
    const char* name;
    Edit edit;
  } cases[] = {
      {"not RIFF", [](auto& b) { b[0] = 'X'; }},
      {"not WAVE", [](auto& b) { b[8] = 'X'; }},
      {"RIFF size too small for WAVE", [](auto& b) { SetLe32(b, 4, 2); }},
      {"RIFF ends inside fmt", [](auto& b) { SetLe32(b, 4, 20); }},
      {"RIFF ends inside the data", [](auto& b) { SetLe32(b, 4, 36 + 5); }},
      {"data chunk larger than the RIFF", [](auto& b) { SetLe32(b, 40, 0xFFFFFFF0u); }},
      {"fmt chunk larger than the RIFF", [](auto& b) { SetLe32(b, 16, 0xFFFFFFF0u); }},
      {"fmt too short", [](auto& b) { SetLe32(b, 16, 14); }},
      {"no data chunk", [](auto& b) { b[36] = 'x'; }},
      {"no fmt chunk", [](auto& b) { b[12] = 'x'; }},
      {"not PCM", [](auto& b) { SetLe16(b, 20, 3); }},
      {"no channels", [](auto& b) { SetLe16(b, 22, 0); }},
      {"too many channels", [](auto& b) { SetLe16(b, 22, 9); }},
      {"rate 0", [](auto& b) { SetLe32(b, 24, 0); }},
      {"24-bit", [](auto& b) { SetLe16(b, 34, 24); }},
      {"block align disagrees", [](auto& b) { SetLe16(b, 32, 4); }},
  };
  // Each case starts from a fresh valid image of 54 bytes and spoils one thing, so a rejection can
  // only come from that edit. The huge chunk sizes also catch 32-bit offset sums that wrap round:
  // 0xFFFFFFF0 + 44 would come out as 28.
  for (const auto& c : cases) {
    std::vector<uint8_t> bytes = WaveImageBytes(44100, 1, 16, std::vector<uint8_t>(10, 1));
    c.edit(bytes);
    // The temporary block lives until the end of this statement, long enough because only
    // has_value is asked and no pointer into it is kept.
    EXPECT_FALSE(ParseWaveImage(Exact(bytes).get()).has_value()) << c.name;
  }
  EXPECT_FALSE(ParseWaveImage(nullptr).has_value());
}

TEST(FadeOutTest, ContinuesTheSoundDownToSilenceWithoutTouchingTheImage) {
  for (int bits : {16, 8}) {
    const alsa_test::TestSound sound = alsa_test::MakeNoiseSound(96000, 2, bits, 300);
    const std::vector<uint8_t> before = sound.image;
    const WaveImage wave = *ParseWaveImage(sound.image.data());
    const size_t frames = platform::sound::FadeOutFrames(wave);
    EXPECT_EQ(frames, 480u);  // 5 ms
    // From frame 250 of a loop: 50 frames to the end, then from the start.
    const std::vector<uint8_t> fade = platform::sound::MakeFadeOut(wave, 250, /*loop=*/true, frames);
    ASSERT_EQ(fade.size(), frames * wave.frameBytes);
    EXPECT_EQ(sound.image, before) << bits;
    const int step = bits == 16 ? 1 : 256;  // one step of the sample format
    for (size_t i = 0; i < frames * 2; ++i) {
      const int16_t original = sound.recorded[(250 * 2 + i) % sound.recorded.size()];
      const int faded = bits == 16 ? int16_t(fade[2 * i] | fade[2 * i + 1] << 8) : (fade[i] - 128) * 256;
      ASSERT_LE(std::abs(faded), std::abs(int{original})) << bits << " sample " << i;
      if (i < 2) {
        EXPECT_GE(std::abs(faded), std::abs(int{original}) * 99 / 100 - step) << bits;
      }
      if (i >= frames * 2 - 2) {
        EXPECT_LE(std::abs(faded), std::abs(int{original}) / 100 + step) << bits;
      }
    }
  }
}

TEST(FadeOutTest, PadsWithSilenceAfterTheEndOfASoundPlayedOnce) {
  const alsa_test::TestSound sound = alsa_test::MakeNoiseSound(44100, 1, 8, 100);
  const WaveImage wave = *ParseWaveImage(sound.image.data());
  const std::vector<uint8_t> fade = platform::sound::MakeFadeOut(wave, 90, /*loop=*/false, 20);
  ASSERT_EQ(fade.size(), 20u);
  for (size_t i = 0; i < 10; ++i) {
    const int centred = sound.image[44 + 90 + i] - 128;
    EXPECT_EQ(fade[i], 128 + centred * int(20 - i) / 21) << i;  // toward zero, as the export's fade
  }
  for (size_t i = 10; i < 20; ++i) EXPECT_EQ(fade[i], 128) << i;
}

}  // namespace
