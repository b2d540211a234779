#include "export/LoopResampler.h"

#include <soxr.h>

#include <algorithm>
#include <cmath>

#include "platform/Samples.h"

namespace {

constexpr uint32_t kSideSeconds = 3;  // of the looped sound on either side of the loop

// A sample at full scale 1.
float Scaled(const uint8_t* image, size_t index, int bits) {
  return static_cast<float>(platform::SampleAt(image, index, bits)) / (bits == 16 ? 32768.0f : 128.0f);
}

}  // namespace

LoopResampler::LoopResampler(uint32_t fromRate, uint32_t toRate, int channels, int bits)
    : from_(fromRate), to_(toRate), channels_(channels), bits_(bits) {}

const uint8_t* LoopResampler::Resample(const uint8_t* image, size_t frames) {
  const auto channels = static_cast<size_t>(channels_);
  const size_t samples = frames * channels, outFrames = Frames(frames);
  // The loop's last `side` frames, the loop, its first `side` frames: the
  // looped sound around one loop.
  const size_t side = std::min<size_t>(frames, size_t{from_} * kSideSeconds), sideSamples = side * channels;
  const size_t inFrames = frames + 2 * side, outSide = Frames(side);
  in_.resize(inFrames * channels);
  for (size_t i = 0; i < samples; ++i) in_[sideSamples + i] = Scaled(image, i, bits_);
  std::copy_n(in_.begin() + static_cast<std::ptrdiff_t>(samples), sideSamples, in_.begin());
  std::copy_n(in_.begin() + static_cast<std::ptrdiff_t>(sideSamples), sideSamples,
              in_.begin() + static_cast<std::ptrdiff_t>(sideSamples + samples));
  const size_t outTotal = outFrames + 2 * outSide;
  out_.assign(outTotal * channels, 0.0f);
  const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
  const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, SOXR_LINEAR_PHASE);
  const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
  size_t used = 0, made = 0;
  if (const soxr_error_t error = soxr_oneshot(from_, to_, static_cast<unsigned>(channels_), in_.data(), inFrames,
                                              &used, out_.data(), outTotal, &made, &io, &quality, &runtime)) {
    error_ = std::string("cannot resample: ") + soxr_strerror(error);
    return nullptr;
  }
  // The loop, rounded to 16 bits; a band-limited square wave's overshoot
  // beyond full scale is clipped.
  loop_.resize(outFrames * channels * 2);
  const float* middle = out_.data() + outSide * channels;
  for (size_t i = 0; i < outFrames * channels; ++i) {
    const long value = std::clamp(std::lround(middle[i] * 32768.0f), -32768L, 32767L);
    platform::PutSample(loop_.data(), i, 16, static_cast<int32_t>(value));
  }
  return loop_.data();
}
