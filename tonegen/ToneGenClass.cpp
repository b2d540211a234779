#include "tonegen/ToneGenClass.h"

#include "tonegen/ToneGen.h"

using namespace component;

// Waveforms beyond tgNoise (unchecked partial rows) are stored as ordinals.
Codec<TTGWave> WaveCodec() {
  return EnumCodec<TTGWave>({"tgSine", "tgSquare", "tgTriangle", "tgSawtooth", "tgNoise"}, true);
}
Codec<TTGResolution> ResolutionCodec() { return EnumCodec<TTGResolution>({"tg16Bit", "tg8Bit"}); }
Codec<TTGQuality> QualityCodec() { return EnumCodec<TTGQuality>({"tgHiQ", "tgLoQ"}); }
Codec<TTGAMLevel> AMLevelCodec() {
  return EnumCodec<TTGAMLevel>(
      {"tgAMLevel1", "tgAMLevel2", "tgAMLevel3", "tgAMLevel4", "tgAMLevel5", "tgAMLevel6", "tgAMLevel7", "tgAMLevel8"});
}

namespace {

// Passing std::nullopt declares no default, as AMAmplitude does.
PropertyInfo Int16(const char* name, int16_t (TToneGen::*get)() const, void (TToneGen::*set)(int16_t),
                   std::optional<int16_t> declaredDefault) {
  return MakeProperty<TToneGen>(name, get, set, IntegerCodec<int16_t>(), declaredDefault);
}

PropertyInfo Bool(const char* name, LongBool (TToneGen::*get)() const, void (TToneGen::*set)(LongBool),
                  bool declaredDefault) {
  // The plain bool default is converted to LongBool, the type the getter returns and the setter
  // takes.
  return MakeProperty<TToneGen>(name, get, set, BooleanCodec<LongBool>(), LongBool(declaredDefault));
}

}  // namespace

const ClassInfo& ToneGenClass() {
  using T = TToneGen;
  static const ClassInfo info = MakeClassInfo<T>(
      "TToneGen", nullptr,
      {
          Int16("Frequency", &T::Frequency, &T::SetFrequency, T::kDefaultFrequency),
          Int16("Duration", &T::Duration, &T::SetDuration, T::kDefaultDuration),
          MakeProperty<T>("Waveform", &T::Waveform, &T::SetWaveform, WaveCodec(), T::kDefaultWaveform),
          Int16("Attack", &T::Attack, &T::SetAttack, T::kDefaultAttack),
          Int16("Hold", &T::Hold, &T::SetHold, T::kDefaultHold),
          Int16("Decay", &T::Decay, &T::SetDecay, T::kDefaultDecay),
          Int16("Sustain", &T::Sustain, &T::SetSustain, T::kDefaultSustain),
          Int16("Release", &T::Release, &T::SetRelease, T::kDefaultRelease),
          Bool("Async", &T::Async, &T::SetAsync, T::kDefaultAsync),
          Bool("Loop", &T::Loop, &T::SetLoop, T::kDefaultLoop),
          MakeProperty<T>("Resolution", &T::Resolution, &T::SetResolution, ResolutionCodec(), T::kDefaultResolution),
          MakeProperty<T>("Quality", &T::Quality, &T::SetQuality, QualityCodec(), T::kDefaultQuality),
          Int16("LeftVolume", &T::LeftVolume, &T::SetLeftVolume, T::kDefaultVolume),
          Int16("RightVolume", &T::RightVolume, &T::SetRightVolume, T::kDefaultVolume),
          Bool("Stereo", &T::Stereo, &T::SetStereo, T::kDefaultStereo),
          MakeProperty<T>("AMLevel", &T::AMLevel, &T::SetAMLevel, AMLevelCodec(), T::kDefaultAMLevel),
          Int16("AMAmplitude", &T::AMAmplitude, &T::SetAMAmplitude, std::nullopt),
          MakeProperty<T>("AMWaveform", &T::AMWaveform, &T::SetAMWaveform, WaveCodec()),
          MakeProperty<T>("AMFrequency", &T::AMFrequency, &T::SetAMFrequency, FloatCodec<float>()),
          Bool("AMUseMultiplier", &T::AMUseMultiplier, &T::SetAMUseMultiplier, T::kDefaultAMUseMultiplier),
      });
  return info;
}

// This call also builds the description if nothing has asked for it before.
void RegisterToneGenClass() { Classes().Register(ToneGenClass()); }
