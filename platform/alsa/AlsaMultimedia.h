#pragma once
// The sound player and the wave-out volume over ALSA, as the process-wide
// multimedia backend (platform/winmm.h): PlaySoundA goes to an AlsaPlayer,
// the waveOut* volume calls to an AlsaMixer. Programs that want real sound
// call InstallAlsaMultimedia() once at start-up; without it the process
// stays silent.
#include <chrono>
#include <string>

#include "platform/alsa/AlsaMixer.h"
#include "platform/alsa/AlsaPlayer.h"
#include "platform/winmm.h"

namespace platform::alsa {

struct AlsaDevices {
  std::string pcm = "default";    // where sounds play
  std::string mixer = "default";  // whose Master (or PCM) volume is device 0's
  // How long the PCM stays open after the last sound has been heard, for a
  // next sound of the same format (AlsaPlayer.h).
  std::chrono::milliseconds linger = kDefaultLinger;
};

class AlsaMultimedia : public MultimediaBackend {
 public:
  explicit AlsaMultimedia(const AlsaDevices& devices = {});
  ~AlsaMultimedia() override;  // uninstalls itself if installed; stops the sound

  // SND_MEMORY images only (no sound files); a null sound stops. TRUE when
  // the sound was started (or stopped), FALSE when it cannot be played.
  BOOL PlaySound(LPCSTR sound, HMODULE module, DWORD flags) override;
  MMRESULT GetDevCaps(UINT_PTR deviceId, WAVEOUTCAPSA* caps, UINT capsSize) override;
  MMRESULT GetVolume(HWAVEOUT device, DWORD* volume) override;
  MMRESULT SetVolume(HWAVEOUT device, DWORD volume) override;

 private:
  AlsaPlayer player_;
  AlsaMixer mixer_;
};

// Installs one AlsaMultimedia on the default devices for the rest of the
// process (later calls return the same one). Call it before the first
// component is created, so that the first one saves the real volume.
MultimediaBackend& InstallAlsaMultimedia();

}  // namespace platform::alsa
