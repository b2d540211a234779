#pragma once
// The sound player and the wave-out volume (the program's own playback volume), under the names and with
// the flag values the program calls them by.
//
// PlaySoundA(image, nullptr, SND_MEMORY | ...) plays an in-memory RIFF/WAVE
// image; the player reads the image in place while the sound plays, so the
// caller stops the sound before it frees or rewrites the image.
// PlaySoundA(nullptr, nullptr, 0) stops whatever the process is playing.
// One sound per process: starting a sound ends the previous one.
//
// A volume word holds the left channel in its low 16 bits and the right
// channel in its high 16 bits, each 0..65535. The volume is the program's
// own playback volume: the backends never change the volume of the sound
// card, of the sound server's outputs or of another program.
//
// Every call goes to the process-wide backend (SetMultimediaBackend). The
// default is a silent backend that accepts every call, plays nothing and
// reads a volume of 0; programs that want real sound install the ALSA
// backend, tests install the recording double. All calls are made from one
// thread (the caller's); the backend may play on a thread of its own.
#include <cstddef>
#include <string>

#include "platform/wintypes.h"

constexpr DWORD SND_SYNC = 0x0000;
constexpr DWORD SND_ASYNC = 0x0001;
constexpr DWORD SND_MEMORY = 0x0004;
constexpr DWORD SND_LOOP = 0x0008;

constexpr DWORD WAVECAPS_VOLUME = 0x0004;
constexpr DWORD WAVECAPS_LRVOLUME = 0x0008;

// Device capabilities, 52 bytes as the caller passes its size.
struct WAVEOUTCAPSA {
  uint16_t manufacturerId;
  uint16_t productId;
  uint32_t driverVersion;
  char productName[32];
  uint32_t formats;
  uint16_t channels;
  uint16_t reserved;
  DWORD dwSupport;
};
static_assert(sizeof(WAVEOUTCAPSA) == 52);

BOOL PlaySoundA(LPCSTR sound, HMODULE module, DWORD flags);
MMRESULT waveOutGetDevCapsA(UINT_PTR deviceId, WAVEOUTCAPSA* caps, UINT capsSize);
MMRESULT waveOutGetVolume(HWAVEOUT device, DWORD* volume);
MMRESULT waveOutSetVolume(HWAVEOUT device, DWORD volume);

namespace platform {

// What a sound player and wave-out device provide. Results are reported the
// way the calls above report them; the component ignores them.
class MultimediaBackend {
 public:
  virtual ~MultimediaBackend() = default;
  virtual BOOL PlaySound(LPCSTR sound, HMODULE module, DWORD flags) = 0;
  virtual MMRESULT GetDevCaps(UINT_PTR deviceId, WAVEOUTCAPSA* caps, UINT capsSize) = 0;
  virtual MMRESULT GetVolume(HWAVEOUT device, DWORD* volume) = 0;
  virtual MMRESULT SetVolume(HWAVEOUT device, DWORD volume) = 0;
  // Why the sound last started could not be played, or stopped playing (the
  // device failed, the sound server went away), in the sound system's own
  // words; empty while it plays or when it played well. See
  // LastPlaybackError.
  virtual std::string PlaybackError() const { return {}; }
  // What the sounds from the next one on are ("9918 Hz"), where the desktop
  // shows it (the sound server's list of streams).
  virtual void SetSoundName(const std::string& /*name*/) {}
  // Stops the sound, if one plays, and returns once its end has been heard
  // (its fade, or the sound to its end), or the device has failed: what a
  // process calls before it ends, so that closing the device does not cut
  // the sound short.
  virtual void EndPlayback() {}
};

// Accepts every call and does nothing; the volume reads 0.
class SilentMultimedia : public MultimediaBackend {
 public:
  BOOL PlaySound(LPCSTR sound, HMODULE module, DWORD flags) override;
  MMRESULT GetDevCaps(UINT_PTR deviceId, WAVEOUTCAPSA* caps, UINT capsSize) override;
  MMRESULT GetVolume(HWAVEOUT device, DWORD* volume) override;
  MMRESULT SetVolume(HWAVEOUT device, DWORD volume) override;
};

// Installs a backend for the whole process (not owned; nullptr restores the
// silent default) and returns the one it replaces.
MultimediaBackend* SetMultimediaBackend(MultimediaBackend* backend);
MultimediaBackend& CurrentMultimediaBackend();

// The playback error of the process's backend (MultimediaBackend::
// PlaybackError): after a synchronous play returns, or at any time while a
// background or looping sound plays, empty means the sound is playing or
// played well; otherwise it says why it could not start or stopped, e.g.
// "cannot open sound device 'default': Connection refused" or "sound device
// 'default' failed: Input/output error". The window program says it once
// a run, the tool on every failure. Thread-safe with the backend's own
// calls; a new sound clears it.
std::string LastPlaybackError();

// Names the sounds from the next one on (MultimediaBackend::SetSoundName).
void SetPlaybackName(const std::string& name);

// Stops the process's sound and waits until its fade has been heard
// (MultimediaBackend::EndPlayback): before the process ends.
void EndPlayback();

// Installs a backend for the lifetime of the guard.
class ScopedMultimediaBackend {
 public:
  explicit ScopedMultimediaBackend(MultimediaBackend& backend)
      : previous_(SetMultimediaBackend(&backend)) {}
  ~ScopedMultimediaBackend() { SetMultimediaBackend(previous_); }
  ScopedMultimediaBackend(const ScopedMultimediaBackend&) = delete;
  ScopedMultimediaBackend& operator=(const ScopedMultimediaBackend&) = delete;

 private:
  MultimediaBackend* previous_;
};

// The byte length of a RIFF/WAVE image as its RIFF chunk states it (8 bytes
// of tag and size plus the size), or 0 when the bytes are not a RIFF image.
size_t RiffImageLength(const void* image);

}  // namespace platform
