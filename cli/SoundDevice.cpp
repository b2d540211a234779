#include "cli/SoundDevice.h"

#include <cstdio>
#include <cstdlib>

#include "cli/Usage.h"
#include "platform/sound/SoundBackend.h"

namespace {

// Passes every call on to the sound backend and notes how the last sound
// handed to the player fared: the component itself ignores the result.
class WatchedMultimedia : public platform::MultimediaBackend {
 public:
  explicit WatchedMultimedia(platform::MultimediaBackend& inner) : inner_(inner) {}
  ~WatchedMultimedia() override {
    if (&platform::CurrentMultimediaBackend() == this) platform::SetMultimediaBackend(nullptr);
  }

  BOOL PlaySound(LPCSTR sound, HMODULE module, DWORD flags) override {
    const BOOL played = inner_.PlaySound(sound, module, flags);
    if (sound != nullptr) lastFailed_ = played == 0;
    return played;
  }
  MMRESULT GetDevCaps(UINT_PTR id, WAVEOUTCAPSA* caps, UINT size) override { return inner_.GetDevCaps(id, caps, size); }
  MMRESULT GetVolume(HWAVEOUT device, DWORD* volume) override { return inner_.GetVolume(device, volume); }
  MMRESULT SetVolume(HWAVEOUT device, DWORD volume) override { return inner_.SetVolume(device, volume); }
  std::string PlaybackError() const override { return inner_.PlaybackError(); }
  void SetSoundName(const std::string& name) override { inner_.SetSoundName(name); }
  void EndPlayback() override { inner_.EndPlayback(); }

  bool LastFailed() const { return lastFailed_; }

 private:
  platform::MultimediaBackend& inner_;
  bool lastFailed_ = false;
};

WatchedMultimedia* g_watched = nullptr;

}  // namespace

platform::sound::SoundSettings SoundDevices(const std::string& device, const char* appName) {
  platform::sound::SoundSettings devices;
  if (!device.empty()) devices.device = device;
  devices.identity.appName = appName;
  return devices;
}

int CheckSoundDevice(const std::string& device) {
  const char* audiodev = std::getenv("AUDIODEV");
  const std::string name = !device.empty() ? device : audiodev != nullptr ? audiodev : "";
  if (name.empty() || name == "default") return 0;
  platform::sound::SoundOutput output;
  output.device = name;
  const platform::sound::DeviceCheck check = platform::sound::CheckDevice(output);
  if (check.known) return 0;
  std::string there;
  for (const std::string& known : check.names) there += (there.empty() ? "" : ", ") + known;
  if (there.empty()) there = "none";
  if (check.onServer) {
    std::fprintf(stderr, "tonegen: the sound server has no sink '%s' (its sinks: %s)\n", name.c_str(), there.c_str());
  } else {
    std::fprintf(stderr, "tonegen: no sound server answers and ALSA has no device '%s' (its devices: %s)\n",
                 name.c_str(), there.c_str());
  }
  return kExitUsage;
}

void InstallSoundDevice(const std::string& device) {
  static WatchedMultimedia watched(platform::sound::InstallSoundBackend(SoundDevices(device, "tonegen")));
  platform::SetMultimediaBackend(&watched);
  g_watched = &watched;
}

std::optional<std::string> SoundFailure() {
  if (g_watched == nullptr) return std::nullopt;
  // The player's own words when it has them (ALSA's or the server's).
  if (std::string reason = platform::LastPlaybackError(); !reason.empty()) return reason;
  if (!g_watched->LastFailed()) return std::nullopt;
  return "the sound device cannot play (ORVANTA_SOUND_DEBUG=1 prints the sound system's reason)";
}
