// Mixing the passes into the sample data.
//
// A sine, square, triangle or sawtooth pass computes the value of each
// position in its cycle once (PassWave) and then copies those values cycle
// after cycle, the cycles ending where CycleBounds says. Noise draws frame by
// frame.
//
// The data go through in chunks of frames: for each chunk the first periodic
// pass writes silence plus its values straight into the samples, and every
// other one writes its values into a scratch buffer that is then added to
// them, so all passes work on data that sit in the cache. The sums wrap
// (modulo 2^16 or 2^8), so the order in which passes are added does not
// change a bit; the noise passes come last, in their own order, so that they
// draw from the process-wide generator exactly as a pass-by-pass walk would.
#include "tonegen/engine/PassMixer.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "tonegen/engine/CycleBounds.h"
#include "tonegen/engine/PassWave.h"

namespace {

// The samples are added as native words, which are the little-endian
// samples of the image on the machines this builds for.
static_assert(std::endian::native == std::endian::little);

constexpr int64_t kChunkFrames = 4096;  // mixed by every pass while in the cache

// 16 bytes in a vector register, and the same 16 bytes at any address and
// over any type: the compiler's own vector types, so the copies need no
// instruction set's intrinsics. Name UnalignedBytes16 pointers' type in
// full: auto would drop its alignment of 1 and give aligned stores.
typedef int64_t Bytes16 __attribute__((vector_size(16)));
typedef int64_t UnalignedBytes16 __attribute__((vector_size(16), aligned(1), may_alias));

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
  // base is added to every value: the silence sample for a pass that writes
  // over the data instead of adding to them.
  PeriodicPass(const PassWave& wave, const SampleFormat& format, int channels, Sample base)
      : wave_(wave),
        bounds_(wave.SamplesPerCycle()),
        format_(format),
        channels_(channels),
        base_(base),
        end_(bounds_.Next(cursor_)) {
    // Cycles whose values fit 16, 32 or 64 bytes are copied as one fixed
    // block, running over into the next cycle's frames, which the next copy
    // overwrites. Cycles last Trunc(S) frames or one more; one more still
    // for good measure (a longer cycle takes the general path).
    const auto longest = static_cast<int64_t>(wave.SamplesPerCycle()) + 2;
    const auto bytes = static_cast<size_t>(longest) * sizeof(Sample) * static_cast<size_t>(channels);
    blockBytes_ = bytes <= 16 ? 16 : bytes <= 32 ? 32 : bytes <= 64 ? 64 : 0;
    blockFrames_ = static_cast<int64_t>(blockBytes_ / (sizeof(Sample) * static_cast<size_t>(channels)));
    Cover(blockFrames_);
  }

  // Writes the values of the frames first..last-1 to out, channels samples a
  // frame. Calls follow each other: first is the previous call's last.
  void Render(Sample* out, int64_t first, int64_t last) {
    int64_t frame = first;
    while (frame < last) {
      if (frame == end_) NextCycle();
      if (frame == start_ && blockBytes_ != 0) {
        if (channels_ == 1) LayShortCycles<1>(out, first, last);
        else LayShortCycles<2>(out, first, last);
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
    end_ = bounds_.Next(cursor_);
  }

  // Whole short cycles from start_ on, one fixed block each, while the
  // block stays inside this call's frames.
  template <size_t kBytes, int kChannels>
  void LayShortCycles(Sample* out, int64_t first, int64_t last) {
    // Locals, the block in registers: the copies could alias the members
    // and the table as far as the compiler knows, and it would reload them.
    const CycleBounds bounds = bounds_;
    constexpr size_t kVectors = kBytes / sizeof(Bytes16);
    Bytes16 block[kVectors];
    for (size_t i = 0; i < kVectors; ++i) block[i] = reinterpret_cast<const UnalignedBytes16*>(table_.data())[i];
    constexpr auto kFrames = static_cast<int64_t>(kBytes / (sizeof(Sample) * kChannels));
    const int64_t lastStart = last - kFrames;
    CycleBounds::Cursor cursor = cursor_;
    int64_t start = start_, end = end_;
    while (start <= lastStart && end - start <= kFrames) {
      UnalignedBytes16* to = reinterpret_cast<UnalignedBytes16*>(out + (start - first) * kChannels);
      for (size_t i = 0; i < kVectors; ++i) to[i] = block[i];
      start = end;
      end = bounds.Next(cursor);
    }
    cursor_ = cursor;
    start_ = start;
    end_ = end;
  }

  template <int kChannels>
  void LayShortCycles(Sample* out, int64_t first, int64_t last) {
    if (blockBytes_ == 16) LayShortCycles<16, kChannels>(out, first, last);
    else if (blockBytes_ == 32) LayShortCycles<32, kChannels>(out, first, last);
    else LayShortCycles<64, kChannels>(out, first, last);
  }

  // Makes the table hold the first `positions` positions, followed by a
  // block of padding for the fixed copies.
  void Cover(int64_t positions) {
    if (positions <= covered_) return;
    table_.resize(static_cast<size_t>((positions + blockFrames_) * channels_));
    for (; covered_ < positions; ++covered_) {
      const auto value = static_cast<Sample>(base_ + Addend<Sample>(MixValue(format_, wave_.NextLevel())));
      std::fill_n(table_.begin() + covered_ * channels_, channels_, value);
    }
  }

  PassWave wave_;
  CycleBounds bounds_;
  SampleFormat format_;
  int channels_;
  Sample base_;
  size_t blockBytes_ = 0;  // 0: cycles too long for a fixed block
  int64_t blockFrames_ = 0;
  std::vector<Sample> table_;
  int64_t covered_ = 0;
  CycleBounds::Cursor cursor_;  // at the cycle that covers frames start_..end_-1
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
  const auto silence = static_cast<Sample>(format.silence);

  std::vector<PeriodicPass<Sample>> periodic;
  std::vector<PassWave> noise;
  for (int i = 0; i < count; ++i) {
    if (passes[i].amplitude <= 0 || passes[i].frequency <= 0) continue;
    const PassWave wave(passes[i], format);
    if (!wave.Periodic()) noise.push_back(wave);
    else periodic.emplace_back(wave, format, channels, periodic.empty() ? silence : Sample{0});
  }

  // The first periodic pass writes silence plus its values; without one,
  // the data start as silence.
  if (periodic.empty()) std::memset(data, static_cast<int>(silence), static_cast<size_t>(dataSize));
  std::vector<Sample> scratch(static_cast<size_t>(kChunkFrames * channels));
  for (int64_t first = 0; first < frames && !periodic.empty(); first += kChunkFrames) {
    const int64_t last = std::min(frames, first + kChunkFrames);
    Sample* chunk = samples + first * channels;
    periodic.front().Render(chunk, first, last);
    for (size_t i = 1; i < periodic.size(); ++i) {
      periodic[i].Render(scratch.data(), first, last);
      AddSamples(chunk, scratch.data(), (last - first) * channels);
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
