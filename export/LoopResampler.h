#pragma once
// One loop of a step's image at another sample rate, for an export format
// that cannot carry the tones' own rate (Opus carries 48000 Hz at most, MP3
// 48000), with libsoxr, the resampler of SoX, at its high quality (20-bit
// precision, linear phase, 91 % of the band kept).
//
// A step's image holds whole cycles of its frequency, and a step is that
// image looped: the sound is periodic, one image long. So the image is
// resampled as the period it is, once a step, not the programme as a
// stream: the loop goes through the resampler with the looped sound on
// either side of it (three seconds of it, far more than the filter
// reaches: a three-second image is three loops, the middle one kept) and
// only the loop is kept. The resampled loop then joins itself (and ends on
// a whole cycle) as the image did, and the export loops it in the same way,
// the same few milliseconds a step.
//
// An image of whole tens of milliseconds (as every step's is) is whole
// frames at 96000, 48000 and 44100 Hz: the loop's frames at the new rate
// are a whole number, and the steps' lengths stay exact.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class LoopResampler {
 public:
  // `bits`: the image's samples, 16 (signed) or 8 (unsigned). The loop
  // comes out as 16-bit signed little-endian samples, channels interleaved.
  LoopResampler(uint32_t fromRate, uint32_t toRate, int channels, int bits);

  // The loop of `frames` frames at `image` as Frames(frames) frames at the
  // new rate; valid until the next call. Null on a failure, with the reason
  // in Error().
  const uint8_t* Resample(const uint8_t* image, size_t frames);
  size_t Frames(size_t frames) const { return static_cast<size_t>(static_cast<uint64_t>(frames) * to_ / from_); }
  const std::string& Error() const { return error_; }

 private:
  const uint32_t from_, to_;
  const int channels_, bits_;
  std::vector<float> in_, out_;
  std::vector<uint8_t> loop_;
  std::string error_;
};
