#pragma once
// The sound player and the wave-out volume, as the process-wide
// multimedia backend (platform/winmm.h): PlaySoundA goes to a SoundPlayer;
// the waveOut* volume calls set and read the program's own playback volume,
// which the player applies to the samples it plays (Volume.h). The volume
// of the sound card, of the sound server's outputs and of other programs is
// never touched. Device 0 has separate left and right volume, full at
// start-up. Programs that want real sound call InstallSoundBackend() once
// at start-up; without it the process stays silent.
#include <chrono>
#include <string>

#include "platform/sound/SoundPlayer.h"
#include "platform/winmm.h"

namespace platform::sound {

// Where the process's sounds go, and how the program names itself there.
struct SoundSettings {
  // Where sounds play: a sound server's sink, or where no server answers an
  // ALSA PCM; "default": the server's default sink, or ALSA's "default".
  std::string device = "default";
  // How long the stream stays open after the last sound has been heard, for
  // a next sound (SoundPlayer.h).
  std::chrono::milliseconds linger = kDefaultLinger;
  bool useServer = true;  // false: ALSA only
  std::string server{};   // the server's address; empty: the client library's default
  // How the program names itself to the server; an empty application name
  // is the program's own file name, an empty icon and id "orvanta".
  StreamIdentity identity{};
};

class SoundBackend : public MultimediaBackend {
 public:
  explicit SoundBackend(const SoundSettings& settings = {});
  ~SoundBackend() override;  // uninstalls itself if installed; stops the sound

  // SND_MEMORY images only (no sound files); a null sound stops. TRUE when
  // the sound was started (or stopped), FALSE when it cannot be played.
  BOOL PlaySound(LPCSTR sound, HMODULE module, DWORD flags) override;
  MMRESULT GetDevCaps(UINT_PTR deviceId, WAVEOUTCAPSA* caps, UINT capsSize) override;
  MMRESULT GetVolume(HWAVEOUT device, DWORD* volume) override;
  MMRESULT SetVolume(HWAVEOUT device, DWORD volume) override;
  std::string PlaybackError() const override { return player_.LastError(); }
  void SetSoundName(const std::string& name) override { player_.SetMediaName(name); }
  void EndPlayback() override { player_.StopAndWait(); }

 private:
  const std::string device_;
  SoundPlayer player_;
};

// Installs one SoundBackend for the rest of the process (later calls
// return the same one, made by the first). Its device is `settings.device`, or
// where that is "default", the environment's AUDIODEV when set.
MultimediaBackend& InstallSoundBackend(const SoundSettings& settings = {});

}  // namespace platform::sound
