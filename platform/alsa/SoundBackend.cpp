#include "platform/alsa/SoundBackend.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/alsa/Diagnostics.h"

namespace platform::alsa {

namespace {

SoundOutput OutputOf(const AlsaDevices& devices) {
  StreamIdentity identity = devices.identity;
  if (identity.appName.empty()) identity.appName = program_invocation_short_name;
  if (identity.iconName.empty()) identity.iconName = "orvanta";
  if (identity.appId.empty()) identity.appId = "orvanta";
  return SoundOutput{devices.pcm, devices.useServer, devices.server, identity};
}

}  // namespace

SoundBackend::SoundBackend(const AlsaDevices& devices)
    : device_(devices.pcm), player_(OutputOf(devices), devices.linger) {
  SilenceAlsaErrors();
}

SoundBackend::~SoundBackend() {
  // Never leave the process calling into a destroyed backend.
  if (&CurrentMultimediaBackend() == this) SetMultimediaBackend(nullptr);
}

BOOL SoundBackend::PlaySound(LPCSTR sound, HMODULE, DWORD flags) {
  if (sound == nullptr) {
    player_.Stop();
    return 1;
  }
  if ((flags & SND_MEMORY) == 0) {  // a file or alias name: not played here
    player_.Stop();
    return 0;
  }
  return player_.Play(sound, (flags & SND_ASYNC) != 0, (flags & SND_LOOP) != 0) ? 1 : 0;
}

MMRESULT SoundBackend::GetDevCaps(UINT_PTR deviceId, WAVEOUTCAPSA* caps, UINT capsSize) {
  if (caps == nullptr || capsSize < sizeof(WAVEOUTCAPSA)) return MMSYSERR_ERROR;
  std::memset(caps, 0, sizeof(WAVEOUTCAPSA));
  if (deviceId != 0) return MMSYSERR_BADDEVICEID;
  std::strncpy(caps->productName, ("ALSA " + device_).c_str(), sizeof caps->productName - 1);
  caps->channels = 2;
  caps->dwSupport = WAVECAPS_VOLUME | WAVECAPS_LRVOLUME;
  return MMSYSERR_NOERROR;
}

MMRESULT SoundBackend::GetVolume(HWAVEOUT device, DWORD* volume) {
  if (volume == nullptr) return MMSYSERR_ERROR;
  *volume = 0;
  if (device != 0) return MMSYSERR_BADDEVICEID;
  *volume = player_.Volume();
  return MMSYSERR_NOERROR;
}

MMRESULT SoundBackend::SetVolume(HWAVEOUT device, DWORD volume) {
  if (device != 0) return MMSYSERR_BADDEVICEID;
  player_.SetVolume(volume);
  return MMSYSERR_NOERROR;
}

MultimediaBackend& InstallSoundBackend(const AlsaDevices& devices) {
  static SoundBackend backend([&devices] {
    AlsaDevices chosen = devices;
    const char* audiodev = std::getenv("AUDIODEV");
    if (chosen.pcm == "default" && audiodev != nullptr && audiodev[0] != '\0') chosen.pcm = audiodev;
    return chosen;
  }());
  SetMultimediaBackend(&backend);
  return backend;
}

}  // namespace platform::alsa
