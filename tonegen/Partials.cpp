// The partial table: eight rows of amplitude, waveform and frequency mixed
// into the tone by the synthesis.
#include "tonegen/ToneGen.h"

void TToneGen::ResetAM() {
  for (int i = 0; i < kPartialRows; ++i) {
    FAMAmplitudes[i] = 0;
    FAMWaveforms[i] = tgSine;
    FAMFrequencies[i] = static_cast<float>(i + 1) / 2.0f;
  }
  FWaveStale = true;
}

void TToneGen::SetAMParameter(TTGAMLevel level, int16_t amplitude, float frequency, TTGWave waveform) {
  if (level >= kPartialRows) return;  // no such row: nothing is stored outside the table
  FAMFrequencies[level] = frequency;
  FAMWaveforms[level] = waveform;
  FAMAmplitudes[level] = amplitude;
  FWaveStale = true;
}

void TToneGen::SetAMUseMultiplier(LongBool value) {
  FAMUseMultiplier = value;
  FWaveStale = true;
}

void TToneGen::DefineProperties(TFiler& filer) { TComponent::DefineProperties(filer); }
