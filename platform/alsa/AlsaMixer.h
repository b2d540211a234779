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
// Each call opens the mixer afresh, so a sound server that restarts or goes
// away is simply found again, or not. Thread safety: calls are independent.
#include <string>

#include "platform/winmm.h"

namespace platform::alsa {

class AlsaMixer {
 public:
  explicit AlsaMixer(std::string device = "default") : device_(std::move(device)) {}

  MMRESULT GetDevCaps(UINT_PTR deviceId, WAVEOUTCAPSA* caps, UINT capsSize) const;
  MMRESULT GetVolume(HWAVEOUT device, DWORD* volume) const;
  MMRESULT SetVolume(HWAVEOUT device, DWORD volume) const;

 private:
  const std::string device_;
};

}  // namespace platform::alsa
