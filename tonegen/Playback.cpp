// Playing the image through the sound player, and the wave-out device volume.
//
// Result codes of the sound player and the volume calls are ignored: a
// missing or busy device changes nothing here and is not reported.
#include "platform/winmm.h"
#include "tonegen/ToneGen.h"

void TToneGen::Play() {
  if (FWaveStale || FPlainStale) SynthesizeWave(false);
  StartPlayback();
  FPlaybackIdle = !FAsync && !FLoop;
}

void TToneGen::Stop() {
  PlaySoundA(nullptr, nullptr, 0);  // ends the process's sound, whoever started it
  FPlaybackIdle = true;
}

void TToneGen::PresetVolume() { ApplyVolume(); }

LongBool TToneGen::Prepare() {
  ApplyVolume();
  return SynthesizeWave(false);
}

// A new sound replaces whatever the process plays, and is marked busy with
// it. After a rebuild (ReplaceImage stopped the sound) this stop changes
// nothing; a Play of the same image while it sounds needs it.
void TToneGen::StartPlayback() {
  Stop();
  ApplyVolume();
  DWORD flags = SND_MEMORY;
  if (FLoop)
    flags |= SND_ASYNC | SND_LOOP;  // 13, whatever Async holds
  else if (FAsync)
    flags |= SND_ASYNC;  // 5
  // No image after a failed allocation: nothing to play.
  if (DataBuffer != nullptr) PlaySoundA(reinterpret_cast<LPCSTR>(DataBuffer), nullptr, flags);
}

uint32_t TToneGen::ReadDeviceVolume(bool& read) {
  DWORD volume = 0;
  WAVEOUTCAPSA caps{};
  const MMRESULT capsResult = waveOutGetDevCapsA(FDeviceId, &caps, sizeof caps);
  read = waveOutGetVolume(FDeviceId, &volume) == MMSYSERR_NOERROR;
  // A device with one volume for both channels fills only the low word:
  // repeat it in the high word. Without capabilities the word is kept as read.
  if (capsResult == MMSYSERR_NOERROR && (caps.dwSupport & WAVECAPS_LRVOLUME) == 0) volume += volume << 16;
  return volume;
}

void TToneGen::ApplyVolume() {
  const int32_t left = FLeftVolume * 65535 / 100;
  const int32_t right = FRightVolume * 65535 / 100;
  waveOutSetVolume(FDeviceId, static_cast<uint32_t>(left) + static_cast<uint32_t>(right) * 65536u);
}

// While a background or looping sound plays, a new volume waits for the next
// start of playback, Prepare or PresetVolume; loading always applies it.
void TToneGen::SetLeftVolume(int16_t value) {
  FLeftVolume = CheckPercent(value);
  if (Loading() || FPlaybackIdle) ApplyVolume();
}

void TToneGen::SetRightVolume(int16_t value) {
  FRightVolume = CheckPercent(value);
  if (Loading() || FPlaybackIdle) ApplyVolume();
}
