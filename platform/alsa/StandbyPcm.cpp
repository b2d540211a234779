#include "platform/alsa/StandbyPcm.h"

#include <alsa/asoundlib.h>

#include <system_error>

#include "platform/alsa/Diagnostics.h"

namespace platform::alsa {

StandbyPcm::StandbyPcm(std::function<snd_pcm_t*()> open) : open_(std::move(open)) {}

StandbyPcm::~StandbyPcm() {
  if (snd_pcm_t* pcm = Take()) snd_pcm_close(pcm);
}

void StandbyPcm::OpenNew() {
  if (snd_pcm_t* old = Take()) snd_pcm_close(old);
  try {
    ready_ = std::async(std::launch::async, open_);
  } catch (const std::system_error&) {
    // No thread to spare: no standby, and the stream makes itself ready.
  }
}

void StandbyPcm::Renew(snd_pcm_t* dropped) {
  if (snd_pcm_t* old = Take()) snd_pcm_close(old);
  try {
    ready_ = std::async(std::launch::async, [dropped]() -> snd_pcm_t* {
      const int err = snd_pcm_prepare(dropped);
      if (err >= 0) return dropped;
      Failed("snd_pcm_prepare (standby)", err);
      snd_pcm_close(dropped);
      return nullptr;
    });
  } catch (const std::system_error&) {
    snd_pcm_close(dropped);
  }
}

snd_pcm_t* StandbyPcm::Take() { return ready_.valid() ? ready_.get() : nullptr; }

}  // namespace platform::alsa
