// Mixing the passes into the sample data.
//
// A sine, square, triangle or sawtooth pass computes the value of each
// position in its cycle once (PassWave) and then copies those values cycle
// after cycle, the cycles ending where CycleBounds says. Noise draws frame by
// frame.
//
// The data go through in chunks of frames: for each chunk every periodic pass
// writes its values into a scratch buffer, which is then added to the
// samples, so all passes work on data that sit in the cache. The sums wrap
// (modulo 2^16 or 2^8), so the order in which passes are added does not
// change a bit; the noise passes come last, in their own order, so that they
// draw from the process-wide generator exactly as a pass-by-pass walk would.
#include "tonegen/PassMixer.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "tonegen/CycleBounds.h"
#include "tonegen/PassWave.h"

namespace {

// The samples are added as native words, which are the little-endian
// samples of the image on the machines this builds for.
static_assert(std::endian::native == std::endian::little);

constexpr int64_t kChunkFrames = 4096;
// Cycles whose values fit this many bytes are copied as one fixed block,
// running over into the next cycle's frames, which the next copy overwrites.
constexpr size_t kBlockBytes = 64;

// What a frame adds to each of its samples: the value itself modulo 2^16
// for 16-bit samples, the value measured from 128 modulo 2^8 for 8-bit ones.
template <typename Sample>
Sample Addend(uint32_t mixValue) {
  if constexpr (sizeof(Sample) == 2) return static_cast<Sample>(mixValue);
  else return static_cast<Sample>(mixValue - 128u);
}

// dst += src, wrapping. A block of fixed size is vectorised at -O2 as well.
template <typename Sample>
void AddBlock(Sample* __restrict dst, const Sample* __restrict src) {
  for (int i = 0; i < 64; ++i) dst[i] = static_cast<Sample>(dst[i] + src[i]);
}

template <typename Sample>
void AddSamples(Sample* dst, const Sample* src, int64_t count) {
  int64_t i = 0;
  for (; i + 64 <= count; i += 64) AddBlock(dst + i, src + i);
  for (; i < count; ++i) dst[i] = static_cast<Sample>(dst[i] + src[i]);
}

// A sine, square, triangle or sawtooth pass: its table of values by position
// in the cycle, filled as far as the cycles met so far need, and the cycle
// the walk is in.
template <typename Sample>
class PeriodicPass {
 public:
  PeriodicPass(const PassWave& wave, const SampleFormat& format, int channels)
      : wave_(wave),
        bounds_(wave.SamplesPerCycle()),
        format_(format),
        channels_(channels),
        blockFrames_(static_cast<int64_t>(kBlockBytes / (sizeof(Sample) * channels))),
        end_(bounds_.End(1)) {}

  // Writes the values of the frames first..last-1 to out, channels samples a
  // frame. Calls follow each other: first is the previous call's last.
  void Render(Sample* out, int64_t first, int64_t last) {
    int64_t frame = first;
    while (frame < last) {
      if (frame == end_) NextCycle();
      if (frame == start_) {
        // Whole short cycles, one fixed block each, while the block stays
        // inside this call's frames.
        while (end_ - start_ <= blockFrames_ && start_ + blockFrames_ <= last) {
          Cover(end_ - start_);
          std::memcpy(out + (start_ - first) * channels_, table_.data(), kBlockBytes);
          NextCycle();
        }
        frame = start_;
        if (frame == last) break;
      }
      const int64_t stop = std::min(end_, last);
      Cover(stop - start_);
      std::memcpy(out + (frame - first) * channels_, table_.data() + (frame - start_) * channels_,
                  static_cast<size_t>((stop - frame) * channels_) * sizeof(Sample));
      frame = stop;
    }
  }

 private:
  void NextCycle() {
    start_ = end_;
    end_ = bounds_.End(++cycle_);
  }

  // Makes the table hold the first `positions` positions, followed by a
  // block of padding for the fixed copies.
  void Cover(int64_t positions) {
    if (positions <= covered_) return;
    table_.resize(static_cast<size_t>((positions + blockFrames_) * channels_));
    for (; covered_ < positions; ++covered_) {
      const Sample value = Addend<Sample>(MixValue(format_, wave_.NextLevel()));
      std::fill_n(table_.begin() + covered_ * channels_, channels_, value);
    }
  }

  PassWave wave_;
  CycleBounds bounds_;
  SampleFormat format_;
  int channels_;
  int64_t blockFrames_;
  std::vector<Sample> table_;
  int64_t covered_ = 0;
  int64_t cycle_ = 1;  // the cycle that covers frames start_..end_-1
  int64_t start_ = 0;
  int64_t end_;
};

template <typename Sample>
void Mix(const PassSpec* passes, int count, const SampleFormat& format, uint8_t* data, int32_t dataSize) {
  const int channels = format.stereo ? 2 : 1;
  const auto frameBytes = static_cast<int64_t>(sizeof(Sample)) * channels;
  const int64_t frames = (dataSize + frameBytes - 1) / frameBytes;
  // The block is suitably aligned and holds the samples from here on.
  Sample* samples = reinterpret_cast<Sample*>(data);

  std::vector<PeriodicPass<Sample>> periodic;
  std::vector<PassWave> noise;
  for (int i = 0; i < count; ++i) {
    if (passes[i].amplitude <= 0 || passes[i].frequency <= 0) continue;
    const PassWave wave(passes[i], format);
    if (wave.Periodic()) periodic.emplace_back(wave, format, channels);
    else noise.push_back(wave);
  }

  std::vector<Sample> scratch(static_cast<size_t>(kChunkFrames * channels));
  for (int64_t first = 0; first < frames; first += kChunkFrames) {
    const int64_t last = std::min(frames, first + kChunkFrames);
    for (PeriodicPass<Sample>& pass : periodic) {
      pass.Render(scratch.data(), first, last);
      AddSamples(samples + first * channels, scratch.data(), (last - first) * channels);
    }
  }
  for (const PassWave& wave : noise) {
    for (int64_t i = 0; i < frames * channels; i += channels) {
      const Sample value = Addend<Sample>(MixValue(format, wave.NoiseLevel()));
      for (int c = 0; c < channels; ++c) samples[i + c] = static_cast<Sample>(samples[i + c] + value);
    }
  }
}

}  // namespace

void MixPasses(const PassSpec* passes, int count, const SampleFormat& format, uint8_t* data, int32_t dataSize) {
  if (format.is16Bit) Mix<uint16_t>(passes, count, format, data, dataSize);
  else Mix<uint8_t>(passes, count, format, data, dataSize);
}
