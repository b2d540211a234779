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

#include "platform/winmm.h"
#include "tonegen/Random.h"
#include "tonegen/ToneGen.h"
#include "tonegen/engine/ImageMemory.h"
#include "tonegen/engine/PassMixer.h"

namespace {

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

// The bytes of Duration milliseconds of samples, truncated: not always a
// whole number of frames (16-bit at 44100 Hz, 15 ms gives 1323).
int32_t SampleDataSize(const SampleFormat& format, int16_t duration) {
  const int64_t bytesPerSample = format.is16Bit ? 2 : 1;
  const int64_t size = bytesPerSample * duration * format.rate100 / 10;
  return static_cast<int32_t>(format.stereo ? 2 * size : size);  // at most 12.6 MB
}

void Put16(uint8_t* out, uint16_t v) {
  out[0] = static_cast<uint8_t>(v);
  out[1] = static_cast<uint8_t>(v >> 8);
}

void Put32(uint8_t* out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(v >> (8 * i));
}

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
  Put32(out + 4, header.riffSize);
  std::memcpy(out + 8, header.waveTag, 4);
  std::memcpy(out + 12, header.fmtTag, 4);
  Put32(out + 16, header.fmtSize);
  Put16(out + 20, header.formatTag);
  Put16(out + 22, header.channels);
  Put32(out + 24, header.sampleRate);
  Put32(out + 28, header.byteRate);
  Put16(out + 32, header.blockAlign);
  Put16(out + 34, header.bitsPerSample);
  std::memcpy(out + 36, header.dataTag, 4);
  Put32(out + 40, header.dataSize);
}

LongBool TToneGen::SynthesizeWave(LongBool WithEnvelope) {
  ScopedRandSeed seed;
  const SampleFormat format{FResolution == tg16Bit, static_cast<bool>(FStereo), FQuality == tgHiQ ? 960 : 441,
                            FResolution == tg16Bit ? 0.0 : 128.0};
  const int32_t DataSize = SampleDataSize(format, FDuration);
  TWaveHeader header;
  WriteWaveHeader(FStereo, format.is16Bit, FQuality == tgHiQ, DataSize, header);

  // The new image is built beside the old one, which may still be playing:
  // the old sound stops only once the new one is ready, so that a next step
  // follows its predecessor without the build's time in between.
  const int32_t size = DataSize + kWaveHeaderSize + kSpareBytes;
  uint8_t* block = AllocateImageMemory(static_cast<size_t>(size));
  if (block == nullptr) {
    ReplaceImage(nullptr, 0);
    return false;
  }
  // Header, then the spare bytes' silence; the passes write the data.
  EncodeWaveHeader(header, block);
  std::memset(block + kWaveHeaderSize + DataSize, format.is16Bit ? 0x00 : 0x80, kSpareBytes);

  // The tone gets what the partials leave of 100 percent; partials that sum
  // to more than 100 share it between them. Every partial's frequency is
  // worked out, a silent one's too, before its pass is skipped or run.
  int32_t amplitudeSum = 0;
  for (const int16_t amplitude : FAMAmplitudes) amplitudeSum += amplitude;
  PassSpec passes[1 + kPartialRows];
  passes[0] = {100 - amplitudeSum, FFrequency, FWaveform, FFrequencyThousandths};
  for (int k = 0; k < kPartialRows; ++k) {
    int32_t amplitude = FAMAmplitudes[k];
    if (amplitudeSum > 100) amplitude = amplitude * 100 / amplitudeSum;
    passes[1 + k] = {amplitude, PartialFrequency(k), FAMWaveforms[k]};
  }
  try {
    MixPasses(passes, 1 + kPartialRows, format, block + kWaveHeaderSize, DataSize);
  } catch (const std::bad_alloc&) {
    // The passes' small working tables: no memory is a failed build, like
    // no memory for the image itself.
    ReleaseImageMemory(block);
    ReplaceImage(nullptr, 0);
    return false;
  }
  FWaveStale = false;
  FPlainStale = false;
  FEnvelopeStale = true;
  if (WithEnvelope) ApplyEnvelope(block + kWaveHeaderSize, DataSize, FStereo);
  ReplaceImage(block, size);
  return true;
}

int16_t TToneGen::PartialFrequency(int row) {
  const float value = FAMFrequencies[row];
  if (!FAMUseMultiplier) {
    // Hz, truncated; what does not fit 1..32767 (NaN and infinities too)
    // leaves the pass silent.
    return value >= 1.0f && value < 32768.0f ? static_cast<int16_t>(value) : 0;
  }
  const long double product = static_cast<long double>(FFrequency) * value;
  if (std::isnan(product)) return 0;  // a NaN multiplier names no frequency
  // Clamped like CheckRange, however large the product: narrowing first to
  // the 16-bit range keeps the side it falls out on.
  const long double whole = std::trunc(product);
  const int16_t fitted = whole < -32768 ? int16_t{-32768} : whole > 32767 ? int16_t{32767} : static_cast<int16_t>(whole);
  return CheckRange(kFrequencyRange.low, kFrequencyRange.high, fitted);
}
