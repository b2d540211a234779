#pragma once
// Everything a generator's image depends on, as one plain value: fill it
// (each member starts from the generator's default) and Apply it, or take a
// generator's with SettingsOf. Playback settings (Async, Loop, the volumes)
// and the selection of a partial row (AMLevel) are not part of it.
#include <array>
#include <cstdint>

#include "tonegen/ToneGen.h"

struct ToneSettings {
  struct Partial {
    int16_t amplitude;  // percent
    float frequency;    // a multiplier of the tone's, or Hz (useMultiplier)
    TTGWave waveform;

    bool operator==(const Partial&) const = default;
  };

  int16_t frequency = TToneGen::kDefaultFrequency;
  int16_t duration = TToneGen::kDefaultDuration;
  TTGWave waveform = TToneGen::kDefaultWaveform;
  TTGResolution resolution = TToneGen::kDefaultResolution;
  TTGQuality quality = TToneGen::kDefaultQuality;
  bool stereo = TToneGen::kDefaultStereo;
  bool useMultiplier = TToneGen::kDefaultAMUseMultiplier;
  std::array<Partial, kPartialRows> partials = DefaultPartials();
  // The envelope, used by the enveloped builds only.
  int16_t attack = TToneGen::kDefaultAttack;
  int16_t hold = TToneGen::kDefaultHold;
  int16_t decay = TToneGen::kDefaultDecay;
  int16_t sustain = TToneGen::kDefaultSustain;
  int16_t release = TToneGen::kDefaultRelease;
  // Thousandths of a hertz that the tone sounds above `frequency`, 0..999
  // (a programme file's fractional frequency).
  int16_t frequencyThousandths = 0;

  static constexpr std::array<Partial, kPartialRows> DefaultPartials() {
    std::array<Partial, kPartialRows> rows{};
    for (size_t row = 0; row < rows.size(); ++row)
      rows[row] = {TToneGen::kDefaultPartialAmplitude, TToneGen::DefaultPartialFrequency(static_cast<int>(row)),
                   TToneGen::kDefaultPartialWaveform};
    return rows;
  }

  bool operator==(const ToneSettings&) const = default;
};

// Puts the settings into the generator through its setters, which clamp
// what is out of range; the partial rows go in unchecked (SetAMParameter),
// as the table holds them.
inline void Apply(const ToneSettings& s, TToneGen& g) {
  g.SetFrequency(s.frequency);
  g.SetFrequencyThousandths(s.frequencyThousandths);
  g.SetDuration(s.duration);
  g.SetWaveform(s.waveform);
  g.SetResolution(s.resolution);
  g.SetQuality(s.quality);
  g.SetStereo(s.stereo);
  g.SetAMUseMultiplier(s.useMultiplier);
  for (int row = 0; row < kPartialRows; ++row) {
    const ToneSettings::Partial& p = s.partials[static_cast<size_t>(row)];
    g.SetAMParameter(static_cast<TTGAMLevel>(row), p.amplitude, p.frequency, p.waveform);
  }
  g.SetAttack(s.attack);
  g.SetHold(s.hold);
  g.SetDecay(s.decay);
  g.SetSustain(s.sustain);
  g.SetRelease(s.release);
}

// The generator's settings, as Apply would put them into another.
inline ToneSettings SettingsOf(const TToneGen& g) {
  ToneSettings s;
  s.frequency = g.Frequency();
  s.frequencyThousandths = g.FrequencyThousandths();
  s.duration = g.Duration();
  s.waveform = g.Waveform();
  s.resolution = g.Resolution();
  s.quality = g.Quality();
  s.stereo = g.Stereo();
  s.useMultiplier = g.AMUseMultiplier();
  for (int row = 0; row < kPartialRows; ++row)
    s.partials[static_cast<size_t>(row)] = {g.AMAmplitudes(row), g.AMFrequencies(row), g.AMWaveforms(row)};
  s.attack = g.Attack();
  s.hold = g.Hold();
  s.decay = g.Decay();
  s.sustain = g.Sustain();
  s.release = g.Release();
  return s;
}
