#include "platform/sound/SoundBackend.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/sound/Diagnostics.h"

namespace platform::sound {

namespace {

SoundOutput OutputOf(const SoundSettings& settings) {
  StreamIdentity identity = settings.identity;
  if (identity.appName.empty()) identity.appName = program_invocation_short_name;
  if (identity.iconName.empty()) identity.iconName = "orvanta";
  if (identity.appId.empty()) identity.appId = "orvanta";
  return SoundOutput{settings.device, settings.useServer, settings.server, identity};
}

}  // namespace

SoundBackend::SoundBackend(const SoundSettings& settings)
    : device_(settings.device), player_(OutputOf(settings), settings.linger) {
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
  std::strncpy(caps->productName, ("Sound " + device_).c_str(), sizeof caps->productName - 1);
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

MultimediaBackend& InstallSoundBackend(const SoundSettings& settings) {
  static SoundBackend backend([&settings] {
    SoundSettings chosen = settings;
    const char* audiodev = std::getenv("AUDIODEV");
    if (chosen.device == "default" && audiodev != nullptr && audiodev[0] != '\0') chosen.device = audiodev;
    return chosen;
  }());
  SetMultimediaBackend(&backend);
  return backend;
}

}  // namespace platform::sound
