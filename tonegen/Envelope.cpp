// The attack-hold-decay-sustain-release envelope.
//
// ApplyEnvelope shapes a freshly synthesized image in place, in five phases
// laid end to end over the frames of the sample data. Attack, hold, decay and
// release lengths are shares (percent) of the data, so the envelope stretches
// with Duration; Sustain is a level, and the sustain phase takes the share
// that the other four leave free.
//
// Gains are computed once per phase in 80-bit long double and kept as double;
// each frame's value is the truncation toward zero of the exact 64-bit
// integer product times the gain in long double, worked out a block of
// frames at a time (EnvelopeGain; EnvelopeFixedGain for 16-bit mono). The
// new value is computed from the frame's first (left) sample and written to
// every channel. The walk makes one pass over the data and allocates
// nothing.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <optional>

#include "platform/Samples.h"
#include "tonegen/ToneGen.h"
#include "tonegen/ToneSamples.h"
#include "tonegen/ToneSettings.h"
#include "tonegen/engine/EnvelopeFixedGain.h"
#include "tonegen/engine/EnvelopeGain.h"
#include "tonegen/engine/Extended.h"

namespace {

static_assert(std::endian::native == std::endian::little);

// Effective shares of the data, in percent. Attack, hold, decay and release
// are rescaled when they sum to more than 100, the release taking the
// rounding remainder; the sustain share is what the four leave of 100.
struct Shares {
  int32_t attack;
  int32_t hold;
  int32_t decay;
  int32_t sustain;
  int32_t release;
};

Shares EffectiveShares(int32_t attack, int32_t hold, int32_t decay, int32_t release) {
  Shares s{attack, hold, decay, 0, release};
  const int32_t sum = attack + hold + decay + release;
  if (sum > 100) {
    s.attack = 100 * attack / sum;
    s.hold = 100 * hold / sum;
    s.decay = 100 * decay / sum;
    s.release = 100 - s.attack - s.hold - s.decay;
  }
  s.sustain = 100 - (s.attack + s.hold + s.decay + s.release);
  return s;
}

// The frames of the sample data, one or two channels, by the sample
// conversions (platform/Samples.h) at a width fixed for the walk.
template <bool Is16, bool Stereo>
struct Frames {
  static constexpr int kBits = Is16 ? 16 : 8;
  static constexpr int kChannels = Stereo ? 2 : 1;
  static constexpr int kFrameBytes = kChannels * kBits / 8;
  uint8_t* data;

  int32_t Left(int64_t frame) const { return platform::SampleAt(data, static_cast<size_t>(frame * kChannels), kBits); }

  void Set(int64_t frame, int32_t value) const {
    for (int channel = 0; channel < kChannels; ++channel)
      platform::PutSample(data, static_cast<size_t>(frame * kChannels + channel), kBits, value);
  }
};

// A phase, as the walk needs it: where it starts, its length L and its gain
// law v(k, s) for the visit k = 0..L of a frame whose left sample is s.
enum class Law { Attack, Hold, Decay, Sustain, Release };

struct Phase {
  Law law;
  int64_t start;
  int64_t length;
  double factor;
};

// Every law but the hold scales c(k) * s by the factor, c(k) = c0 + step * k:
// k for attack and decay, 1 for the sustain, L - k for the release.
struct Coefficient {
  int64_t c0;
  int64_t step;
};

Coefficient CoefficientOf(const Phase& phase) {
  switch (phase.law) {
    case Law::Sustain: return {1, 0};
    case Law::Release: return {phase.length, -1};
    default: return {0, 1};
  }
}

// Copies a block's left samples out (zeros past count) and writes values
// back to every channel; a count of a whole block lets the compiler unroll
// and vectorise.
template <bool Is16, bool Stereo>
void ReadBlock(Frames<Is16, Stereo> frames, int64_t first, int count, int32_t* s) {
  if (count == kGainBlock) {
    for (int i = 0; i < kGainBlock; ++i) s[i] = frames.Left(first + i);
    return;
  }
  for (int i = 0; i < kGainBlock; ++i) s[i] = i < count ? frames.Left(first + i) : 0;
}

template <bool Is16, bool Stereo>
void WriteBlock(Frames<Is16, Stereo> frames, int64_t first, int count, const int32_t* v) {
  if (count == kGainBlock) {
    for (int i = 0; i < kGainBlock; ++i) frames.Set(first + i, v[i]);
    return;
  }
  for (int i = 0; i < count; ++i) frames.Set(first + i, v[i]);
}

// Visits the frames start + k, k = 0..length, stopping after the last whole
// frame, and rewrites each by the phase's law, a block of frames at a time.
// |result| <= |sample| since no gain exceeds 1, so every value fits the
// sample width.
template <bool Is16, bool Stereo>
void Walk(Frames<Is16, Stereo> frames, int64_t frameCount, const Phase& phase) {
  const int64_t last = std::min(phase.start + phase.length, frameCount - 1);
  if (phase.law == Law::Hold && !Stereo) return;  // v = s: the sample stays as it is
  const Coefficient c = CoefficientOf(phase);
  const Gain gain(phase.factor, std::max(c.c0, c.c0 + c.step * phase.length));
  // 16-bit mono samples are scaled where they lie, in 16-bit arithmetic.
  std::optional<FixedGain> fixed;
  if (Is16 && !Stereo && phase.law != Law::Hold) fixed.emplace(phase.factor, c.step, phase.law == Law::Decay);
  int32_t s[kGainBlock];
  int32_t v[kGainBlock];
  for (int64_t first = phase.start; first <= last;) {
    int count = static_cast<int>(std::min<int64_t>(kGainBlock, last + 1 - first));
    if (fixed) {
      // Whole blocks go the fixed-point way from a cache-line boundary on
      // (vectors that straddle lines cost a third more); the frames before
      // it, a block it cannot take and the last few go the general way.
      uint8_t* at = frames.data + first * frames.kFrameBytes;
      const auto intoLine = static_cast<int>(reinterpret_cast<uintptr_t>(at) % 64);
      if (intoLine != 0 && intoLine % frames.kFrameBytes == 0) {
        count = std::min(count, (64 - intoLine) / frames.kFrameBytes);
      } else {
        const int64_t blocks =
            fixed->Scale(at, (last + 1 - first) / kGainBlock, c.c0 + c.step * (first - phase.start));
        first += blocks * kGainBlock;
        if (first > last) break;
        count = static_cast<int>(std::min<int64_t>(kGainBlock, last + 1 - first));
      }
    }
    ReadBlock(frames, first, count, s);
    if (phase.law == Law::Hold) {
      std::copy_n(s, kGainBlock, v);
    } else {
      ScaleBlock(s, c.c0 + c.step * (first - phase.start), c.step, gain, v);
      if (phase.law == Law::Decay)
        for (int i = 0; i < kGainBlock; ++i) v[i] = s[i] - v[i];
    }
    WriteBlock(frames, first, count, v);
    first += count;
  }
}

void WalkPhase(uint8_t* data, bool is16, bool stereo, int64_t frameCount, const Phase& phase) {
  if (is16) {
    if (stereo) Walk(Frames<true, true>{data}, frameCount, phase);
    else Walk(Frames<true, false>{data}, frameCount, phase);
  } else {
    if (stereo) Walk(Frames<false, true>{data}, frameCount, phase);
    else Walk(Frames<false, false>{data}, frameCount, phase);
  }
}

}  // namespace

void TToneGen::PlayADSR() {
  if (FWaveStale || FEnvelopeStale) SynthesizeWave(true);
  StartPlayback();
  FPlaybackIdle = !FAsync && !FLoop;
}

LongBool TToneGen::PrepareADSR() {
  ApplyVolume();
  return SynthesizeWave(true);
}

void TToneGen::ApplyEnvelope(uint8_t* data, int32_t size, LongBool stereo) {
  ShapeEnvelope(SettingsOf(*this), data, size, stereo);
  FEnvelopeStale = false;
  FWaveStale = false;
  FPlainStale = true;
}

void ShapeEnvelope(const ToneSettings& s, uint8_t* data, int32_t size, bool stereo) {
  const bool is16 = s.resolution == tg16Bit;
  const int32_t frameBytes = (is16 ? 2 : 1) * (stereo ? 2 : 1);
  // Positions are kept in 64 bits so that p + L + 1 cannot overflow for any
  // size; for every real image they equal the 32-bit values.
  const int64_t frameCount = size / frameBytes;
  const Shares share = EffectiveShares(s.attack, s.hold, s.decay, s.release);
  const auto lengthOf = [&](int32_t percent) {
    return static_cast<int64_t>(percent) * size / (frameBytes * 100);
  };
  const double sustainFactor = Keep(static_cast<long double>(s.sustain) / 100);

  int64_t p = 0;  // the frame at which the next phase starts
  const auto run = [&](Law law, int64_t length, double factor) {
    WalkPhase(data, is16, stereo, frameCount, Phase{law, p, length, factor});
    p += length + 1;
  };

  if (const int64_t L = lengthOf(share.attack); L > 0) run(Law::Attack, L, Keep(1.0L / L));
  if (const int64_t L = lengthOf(share.hold); L > 0) run(Law::Hold, L, 0.0);
  if (const int64_t L = lengthOf(share.decay); L > 0)
    run(Law::Decay, L, Keep((static_cast<long double>(100 - s.sustain) / L) / 100));
  // The sustain runs whenever it has a share, covering one frame at L = 0;
  // with no release it takes the rest of the data.
  if (share.sustain > 0)
    run(Law::Sustain, share.release > 0 ? lengthOf(share.sustain) : frameCount - p, sustainFactor);
  if (const int64_t L = frameCount - p; share.release > 0 && L > 0)
    run(Law::Release, L, Keep(static_cast<long double>(sustainFactor) / L));
}
