// The sound player's reading of an in-memory RIFF/WAVE image, and the fade
// it copies out of the image when a sound is stopped.
//
// The player gets a bare address, as the sound player's callers give it, so
// the RIFF header's size is the only length an image has. The target keeps
// that size honest (at most the input; the image is allocated with exactly
// the bytes it counts, so a sanitizer sees any read past it) and leaves every
// other byte to the fuzzer: chunks that claim more than the image holds,
// missing or repeated chunks, odd sizes, any format.
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "platform/LittleEndian.h"
#include "platform/sound/FadeOut.h"
#include "platform/sound/WaveImage.h"

using platform::sound::WaveImage;

namespace {

// Reads every sample byte the parse handed out and copies a fade from a
// position the input chooses, as a stop in the middle of the sound would.
void Play(const WaveImage& wave, const uint8_t* image, size_t size, uint32_t choice) {
  const uint8_t* end = image + size;
  FUZZ_CHECK(wave.samples >= image + 20 && wave.samples <= end);
  FUZZ_CHECK(wave.frameBytes == wave.channels * (wave.bitsPerSample / 8) && wave.frameBytes > 0);
  FUZZ_CHECK(wave.Bytes() <= static_cast<size_t>(end - wave.samples));
  unsigned sum = 0;
  for (size_t i = 0; i < wave.Bytes(); ++i) sum += wave.samples[i];
  (void)sum;
  // A stop can come at any frame up to the end. Rates the device could never
  // open are skipped: their fade would only be a large block of memory.
  if (wave.rate > 384000) return;
  const size_t from = wave.frames == 0 ? 0 : choice % (wave.frames + 1);
  const size_t frames = platform::sound::FadeOutFrames(wave);
  const std::vector<uint8_t> fade = platform::sound::MakeFadeOut(wave, from, (choice & 1) != 0, frames);
  FUZZ_CHECK(fade.size() == frames * wave.frameBytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 8) return 0;
  // "RIFF", then a size no larger than what follows it in the input.
  const uint32_t claimed = static_cast<uint32_t>(platform::ReadLittle(data + 4, 4));
  const size_t length = 8 + (claimed < size - 8 ? claimed : size - 8);
  std::vector<uint8_t> image(data, data + length);
  std::memcpy(image.data(), "RIFF", 4);
  const uint32_t counted = static_cast<uint32_t>(length - 8);
  std::memcpy(image.data() + 4, &counted, 4);
  const std::vector<uint8_t> before = image;

  const std::optional<WaveImage> wave = platform::sound::ParseWaveImage(image.data());
  if (wave) Play(*wave, image.data(), image.size(), claimed);
  FUZZ_CHECK(image == before);  // the player never writes the image
  return 0;
}
