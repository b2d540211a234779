#pragma once
// The process's sound player over ALSA: one sound at a time, as the program
// expects. Playing a sound ends the one before: the new sound follows the
// old one's fade on the same stream when their formats agree (starting
// within a few milliseconds), else it opens the device once the fade has
// been heard and the old stream closed. A synchronous play returns when the
// sound has been heard to its end; an asynchronous one returns at once, and
// a looping one repeats without a gap until it is stopped. Stop returns
// within about 5 ms, after which the image is no longer read; the sound
// itself falls silent within about 35 ms (30 ms of queue plus a 5 ms fade).
// The device stays open a short while after the last sound has been heard
// (half a second unless told otherwise), for a next one; then it is closed.
//
// Thread safety: every call may come from any thread; calls are serialised,
// and a synchronous Play holds off the others until its sound has ended.
#include <chrono>
#include <memory>
#include <mutex>
#include <string>

#include "platform/alsa/Playback.h"

namespace platform::alsa {

// How long the device stays open after the last sound, unless told otherwise.
inline constexpr std::chrono::milliseconds kDefaultLinger{500};

class AlsaPlayer {
 public:
  // Plays on the ALSA PCM called `device` ("default": the desktop's sound),
  // keeping it open for `linger` after the last sound has been heard.
  explicit AlsaPlayer(std::string device = "default", std::chrono::milliseconds linger = kDefaultLinger)
      : device_(std::move(device)), linger_(linger) {}
  ~AlsaPlayer();  // stops and waits for the playback thread
  AlsaPlayer(const AlsaPlayer&) = delete;
  AlsaPlayer& operator=(const AlsaPlayer&) = delete;

  // Ends the current sound, then plays the RIFF/WAVE image at `image` in
  // place. A loop always plays in the background. False when the image is
  // not playable or the device cannot be opened (nothing plays then).
  bool Play(const void* image, bool async, bool loop);
  // Ends the current sound, if any.
  void Stop();

 private:
  Playback::Leftover EndCurrent(const WaveImage* next);

  const std::string device_;
  const std::chrono::milliseconds linger_;
  std::mutex mutex_;
  std::unique_ptr<Playback> current_;  // guarded by mutex_
};

}  // namespace platform::alsa
