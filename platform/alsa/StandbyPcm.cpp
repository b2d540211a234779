#include "platform/alsa/StandbyPcm.h"

#include <alsa/asoundlib.h>
#include <pthread.h>
#include <sched.h>

#include <system_error>

namespace platform::alsa {

StandbyPcm::StandbyPcm(std::function<snd_pcm_t*()> open) : open_(std::move(open)) {}

StandbyPcm::~StandbyPcm() {
  if (snd_pcm_t* pcm = Take()) snd_pcm_close(pcm);
}

void StandbyPcm::OpenNew() {
  if (snd_pcm_t* old = Take()) snd_pcm_close(old);
  try {
    ready_ = std::async(std::launch::async, [this] {
      // Made by a thread that carries sound: the standby's open is no
      // reason to hold the rest of the machine off.
      const sched_param normal{};
      pthread_setschedparam(pthread_self(), SCHED_OTHER, &normal);
      return open_();
    });
  } catch (const std::system_error&) {
    // No thread to spare: no standby, and the stream makes itself ready.
  }
}

snd_pcm_t* StandbyPcm::Take() { return ready_.valid() ? ready_.get() : nullptr; }

}  // namespace platform::alsa
