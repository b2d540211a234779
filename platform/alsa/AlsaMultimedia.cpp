#include "platform/alsa/AlsaMultimedia.h"

#include "platform/alsa/Diagnostics.h"

namespace platform::alsa {

AlsaMultimedia::AlsaMultimedia(const AlsaDevices& devices)
    : player_(devices.pcm, devices.linger), mixer_(devices.mixer) {
  SilenceAlsaErrors();
}

AlsaMultimedia::~AlsaMultimedia() {
  // Never leave the process calling into a destroyed backend.
  if (&CurrentMultimediaBackend() == this) SetMultimediaBackend(nullptr);
}

BOOL AlsaMultimedia::PlaySound(LPCSTR sound, HMODULE, DWORD flags) {
  // Tested before the flags, so a null sound stops playback whatever they say.
  if (sound == nullptr) {
    player_.Stop();
    return 1;
  }
  if ((flags & SND_MEMORY) == 0) {  // a file or alias name: not played here
    player_.Stop();
    return 0;
  }
  // Without SND_ASYNC or SND_LOOP, Play returns only after the sound has played out.
  return player_.Play(sound, (flags & SND_ASYNC) != 0, (flags & SND_LOOP) != 0) ? 1 : 0;
}

MMRESULT AlsaMultimedia::GetDevCaps(UINT_PTR deviceId, WAVEOUTCAPSA* caps, UINT capsSize) {
  return mixer_.GetDevCaps(deviceId, caps, capsSize);
}

MMRESULT AlsaMultimedia::GetVolume(HWAVEOUT device, DWORD* volume) {
  return mixer_.GetVolume(device, volume);
}

MMRESULT AlsaMultimedia::SetVolume(HWAVEOUT device, DWORD volume) {
  return mixer_.SetVolume(device, volume);
}

MultimediaBackend& InstallAlsaMultimedia() {
  // Built on the first call; later calls install the same object again.
  static AlsaMultimedia backend;
  SetMultimediaBackend(&backend);
  return backend;
}

}  // namespace platform::alsa
