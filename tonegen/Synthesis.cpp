// The WAV image: its header, and the samples as the sum of up to nine passes
// (the tone, then the eight partials), each with its own amplitude,
// frequency and waveform (mixed by PassMixer).
//
// The samples must come out bit for bit the same on every build, so the
// arithmetic is spelled out: intermediates in long double (80-bit extended),
// the values kept between steps in double, truncation toward zero, integer
// products in 64 bits. Keep that shape when touching the synthesis.
#include <cmath>
#include <cstring>
#include <new>

#include "platform/LittleEndian.h"
#include "platform/winmm.h"
#include "tonegen/Random.h"
#include "tonegen/ToneGen.h"
#include "tonegen/ToneSamples.h"
#include "tonegen/ToneSettings.h"
#include "tonegen/engine/ImageMemory.h"
#include "tonegen/engine/PassMixer.h"

namespace {

using platform::PutLittle;

// Seeds the generator with 1 for one build and gives the old state back on
// every way out, so that noise repeats and other users are not disturbed.
class ScopedRandSeed {
 public:
  ScopedRandSeed() : saved_(RandSeed()) { SetRandSeed(1); }
  ~ScopedRandSeed() { SetRandSeed(saved_); }
  ScopedRandSeed(const ScopedRandSeed&) = delete;
  ScopedRandSeed& operator=(const ScopedRandSeed&) = delete;

 private:
  uint32_t saved_;
};

}  // namespace

void WriteWaveHeader(LongBool Stereo, LongBool Is16Bit, LongBool HiQ, int32_t DataSize, TWaveHeader& header) {
  const uint16_t channels = Stereo ? 2 : 1;
  const uint16_t bitsPerSample = TToneGen::SampleBits(Is16Bit ? tg16Bit : tg8Bit);
  const uint32_t sampleRate = TToneGen::SampleRate(HiQ ? tgHiQ : tgLoQ);
  std::memcpy(header.riffTag, "RIFF", 4);
  header.riffSize = static_cast<uint32_t>(DataSize) + 36u;
  std::memcpy(header.waveTag, "WAVE", 4);
  std::memcpy(header.fmtTag, "fmt ", 4);
  header.fmtSize = 16;
  header.formatTag = 1;
  header.channels = channels;
  header.sampleRate = sampleRate;
  header.byteRate = channels * sampleRate * (bitsPerSample / 8u);
  header.blockAlign = static_cast<uint16_t>(bitsPerSample / 8 * channels);
  header.bitsPerSample = bitsPerSample;
  std::memcpy(header.dataTag, "data", 4);
  header.dataSize = static_cast<uint32_t>(DataSize);
}

void EncodeWaveHeader(const TWaveHeader& header, uint8_t* out) {
  std::memcpy(out + 0, header.riffTag, 4);
  PutLittle(out + 4, header.riffSize, 4);
  std::memcpy(out + 8, header.waveTag, 4);
  std::memcpy(out + 12, header.fmtTag, 4);
  PutLittle(out + 16, header.fmtSize, 4);
  PutLittle(out + 20, header.formatTag, 2);
  PutLittle(out + 22, header.channels, 2);
  PutLittle(out + 24, header.sampleRate, 4);
  PutLittle(out + 28, header.byteRate, 4);
  PutLittle(out + 32, header.blockAlign, 2);
  PutLittle(out + 34, header.bitsPerSample, 2);
  std::memcpy(out + 36, header.dataTag, 4);
  PutLittle(out + 40, header.dataSize, 4);
}

namespace {

SampleFormat FormatOf(const ToneSettings& s) {
  return {s.resolution == tg16Bit, s.stereo, s.quality == tgHiQ ? 960 : 441, s.resolution == tg16Bit ? 0.0 : 128.0};
}

}  // namespace

int32_t SampleBytes(const ToneSettings& s) {
  const SampleFormat format = FormatOf(s);
  const int64_t bytesPerSample = format.is16Bit ? 2 : 1;
  const int64_t size = bytesPerSample * s.duration * format.rate100 / 10;
  return static_cast<int32_t>(format.stereo ? 2 * size : size);  // at most 12.6 MB
}

bool SynthesizeSamples(const ToneSettings& s, bool withEnvelope, uint8_t* data) {
  ScopedRandSeed seed;
  const SampleFormat format = FormatOf(s);
  const int32_t dataSize = SampleBytes(s);
  std::memset(data + dataSize, format.is16Bit ? 0x00 : 0x80, kSpareBytes);

  // The tone gets what the partials leave of 100 percent; partials that sum
  // to more than 100 share it between them. Every partial's frequency is
  // worked out, a silent one's too, before its pass is skipped or run.
  int32_t amplitudeSum = 0;
  for (const ToneSettings::Partial& p : s.partials) amplitudeSum += p.amplitude;
  PassSpec passes[1 + kPartialRows];
  passes[0] = {100 - amplitudeSum, s.frequency, s.waveform, s.frequencyThousandths};
  for (int k = 0; k < kPartialRows; ++k) {
    const ToneSettings::Partial& p = s.partials[static_cast<size_t>(k)];
    int32_t amplitude = p.amplitude;
    if (amplitudeSum > 100) amplitude = amplitude * 100 / amplitudeSum;
    passes[1 + k] = {amplitude, PartialHertz(s, k).hertz, p.waveform};
  }
  try {
    MixPasses(passes, 1 + kPartialRows, format, data, dataSize);
  } catch (const std::bad_alloc&) {
    // The passes' small working tables: no memory is a failed build, like
    // no memory for the image itself.
    return false;
  }
  if (withEnvelope) ShapeEnvelope(s, data, dataSize, s.stereo);
  return true;
}

PartialPitch PartialHertz(const ToneSettings& s, int row) {
  const float value = s.partials[static_cast<size_t>(row)].frequency;
  if (!s.useMultiplier) {
    // Hz, truncated; what does not fit 1..32767 (NaN and infinities too)
    // leaves the pass silent.
    return {value >= 1.0f && value < 32768.0f ? static_cast<int16_t>(value) : int16_t{0}};
  }
  const long double product = static_cast<long double>(s.frequency) * value;
  if (std::isnan(product)) return {};  // a NaN multiplier names no frequency
  // Clamped like the tone's frequency, however large the product: narrowing
  // first to the 16-bit range keeps the side it falls out on.
  const long double whole = std::trunc(product);
  const int16_t fitted = whole < -32768 ? int16_t{-32768} : whole > 32767 ? int16_t{32767} : static_cast<int16_t>(whole);
  constexpr TToneGen::Range range = TToneGen::kFrequencyRange;
  if (range.low <= fitted && fitted <= range.high) return {fitted};
  return {fitted < range.low ? range.low : range.high, true, fitted};
}

int32_t ImageBytes(const ToneSettings& s) { return kWaveHeaderSize + SampleBytes(s) + kSpareBytes; }

bool BuildImage(const ToneSettings& s, bool withEnvelope, uint8_t* image) {
  if (!SynthesizeSamples(s, withEnvelope, image + kWaveHeaderSize)) return false;
  TWaveHeader header;
  WriteWaveHeader(s.stereo, s.resolution == tg16Bit, s.quality == tgHiQ, SampleBytes(s), header);
  EncodeWaveHeader(header, image);
  return true;
}

LongBool TToneGen::SynthesizeWave(LongBool WithEnvelope) {
  const ToneSettings settings = SettingsOf(*this);
  // A designer hears of every partial whose multiplied frequency was clamped.
  if (Designing())
    for (int k = 0; k < kPartialRows; ++k)
      if (const PartialPitch pitch = PartialHertz(settings, k); pitch.clamped)
        CheckRange(kFrequencyRange.low, kFrequencyRange.high, pitch.asked);
  // The new image is built beside the old one, which may still be playing:
  // the old sound stops only once the new one is ready, so that a next step
  // follows its predecessor without the build's time in between.
  const int32_t size = ImageBytes(settings);
  uint8_t* block = AllocateImageMemory(static_cast<size_t>(size));
  if (block == nullptr || !BuildImage(settings, WithEnvelope, block)) {
    if (block != nullptr) ReleaseImageMemory(block);
    ReplaceImage(nullptr, 0);
    return false;
  }
  FWaveStale = false;
  FPlainStale = WithEnvelope;
  FEnvelopeStale = !WithEnvelope;
  ReplaceImage(block, size);
  return true;
}
