#include "tonegen/ToneGenClass.h"

#include "tonegen/ToneGen.h"

using namespace component;

namespace {

// Waveforms beyond tgNoise (unchecked partial rows) are stored as ordinals.
Codec<TTGWave> WaveCodec() {
  return EnumCodec<TTGWave>({"tgSine", "tgSquare", "tgTriangle", "tgSawtooth", "tgNoise"}, true);
}

PropertyInfo Int16(const char* name, int16_t (TToneGen::*get)() const, void (TToneGen::*set)(int16_t),
                   std::optional<int16_t> declaredDefault) {
  return MakeProperty<TToneGen>(name, get, set, IntegerCodec<int16_t>(), declaredDefault);
}

PropertyInfo Bool(const char* name, LongBool (TToneGen::*get)() const, void (TToneGen::*set)(LongBool),
                  bool declaredDefault) {
  return MakeProperty<TToneGen>(name, get, set, BooleanCodec<LongBool>(), LongBool(declaredDefault));
}

}  // namespace

const ClassInfo& ToneGenClass() {
  using T = TToneGen;
  static const ClassInfo info = MakeClassInfo<T>(
      "TToneGen", nullptr,
      {
          Int16("Frequency", &T::Frequency, &T::SetFrequency, 440),
          Int16("Duration", &T::Duration, &T::SetDuration, 100),
          MakeProperty<T>("Waveform", &T::Waveform, &T::SetWaveform, WaveCodec(), tgSine),
          Int16("Attack", &T::Attack, &T::SetAttack, 10),
          Int16("Hold", &T::Hold, &T::SetHold, 5),
          Int16("Decay", &T::Decay, &T::SetDecay, 20),
          Int16("Sustain", &T::Sustain, &T::SetSustain, 50),
          Int16("Release", &T::Release, &T::SetRelease, 30),
          Bool("Async", &T::Async, &T::SetAsync, true),
          Bool("Loop", &T::Loop, &T::SetLoop, false),
          MakeProperty<T>("Resolution", &T::Resolution, &T::SetResolution,
                          EnumCodec<TTGResolution>({"tg16Bit", "tg8Bit"}), tg16Bit),
          MakeProperty<T>("Quality", &T::Quality, &T::SetQuality, EnumCodec<TTGQuality>({"tgHiQ", "tgLoQ"}), tgHiQ),
          Int16("LeftVolume", &T::LeftVolume, &T::SetLeftVolume, 100),
          Int16("RightVolume", &T::RightVolume, &T::SetRightVolume, 100),
          Bool("Stereo", &T::Stereo, &T::SetStereo, false),
          MakeProperty<T>("AMLevel", &T::AMLevel, &T::SetAMLevel,
                          EnumCodec<TTGAMLevel>({"tgAMLevel1", "tgAMLevel2", "tgAMLevel3", "tgAMLevel4",
                                                 "tgAMLevel5", "tgAMLevel6", "tgAMLevel7", "tgAMLevel8"}),
                          tgAMLevel1),
          Int16("AMAmplitude", &T::AMAmplitude, &T::SetAMAmplitude, std::nullopt),
          MakeProperty<T>("AMWaveform", &T::AMWaveform, &T::SetAMWaveform, WaveCodec()),
          MakeProperty<T>("AMFrequency", &T::AMFrequency, &T::SetAMFrequency, FloatCodec<float>()),
          Bool("AMUseMultiplier", &T::AMUseMultiplier, &T::SetAMUseMultiplier, true),
      });
  return info;
}

void RegisterToneGenClass() { Classes().Register(ToneGenClass()); }
