#pragma once
// The volume of wave-out device 0 over ALSA's simple mixer: the "Master"
// playback element of a mixer device ("default": the desktop's), or "PCM"
// when there is no Master. A volume word's halves (left low, right high,
// 0..65535) are scaled to the element's own range; an element with one
// volume for all channels uses the low half alone and reports no separate
// left/right control (front left and right are set; further channels of a
// surround element are left alone). Without a mixer or an element the calls do nothing,
// fail, and a volume reads 0.
//
// The mixer stays open between calls (opening it costs about 10 ms, too
// much to pay at every start of a sound). Before each use it takes in the
// server's news, so a volume changed by another program reads right; when
// that or the call itself fails (the sound server went away), the mixer is
// opened again once and the call repeated, so a restarted server is found
// again. It stays with the device it found when opened (a new default
// output takes effect at the next reopening). A mixer that cannot be opened,
// or has no volume element, is tried afresh at the next call.
//
// Thread safety: calls may come from any thread; they are serialised.
#include <memory>
#include <mutex>
#include <string>

#include "platform/winmm.h"

namespace platform::alsa {

class MixerElement;

class AlsaMixer {
 public:
  explicit AlsaMixer(std::string device = "default");
  ~AlsaMixer();  // closes the mixer
  AlsaMixer(const AlsaMixer&) = delete;
  AlsaMixer& operator=(const AlsaMixer&) = delete;

  MMRESULT GetDevCaps(UINT_PTR deviceId, WAVEOUTCAPSA* caps, UINT capsSize);
  MMRESULT GetVolume(HWAVEOUT device, DWORD* volume);
  MMRESULT SetVolume(HWAVEOUT device, DWORD volume);

 private:
  template <typename Use>
  MMRESULT WithElement(Use use);

  const std::string device_;
  std::mutex mutex_;
  std::unique_ptr<MixerElement> element_;  // guarded by mutex_; open with a volume element, or nothing
};

}  // namespace platform::alsa
