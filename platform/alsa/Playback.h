#pragma once
// One sound on its way to the device: a thread of its own feeds an open
// PcmStream from the image in place, once or round and round, until the
// image ends or a stop is asked for. A stop is answered with a short fade
// (FadeOut.h) that is copied out of the image first, so the caller may free
// or rewrite the image as soon as Stop returns; the thread then plays the
// fade and the queue out and closes the stream.
//
// Thread safety: Stop and Join are called from one owning thread; the
// playback thread touches nothing else of the owner's.
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/alsa/PcmStream.h"
#include "platform/alsa/WaveImage.h"

namespace platform::alsa {

class Playback {
 public:
  // Starts playing `wave` on `stream` (which it takes over) at once.
  Playback(std::unique_ptr<PcmStream> stream, const WaveImage& wave, bool loop);
  ~Playback();  // Stop, then Join
  Playback(const Playback&) = delete;
  Playback& operator=(const Playback&) = delete;

  // Asks the sound to fade out; returns once the image is no longer read
  // (within about one period, 5 ms), not when the fade has been heard.
  void Stop();
  // Waits until the thread is done: the sound played or faded out.
  void Join();

 private:
  void Run();
  void Feed();
  void ReleaseImage();

  std::unique_ptr<PcmStream> stream_;
  const WaveImage wave_;
  const bool loop_;
  size_t position_ = 0;  // next frame of the image to write (thread only)

  std::atomic<bool> stopRequested_{false};
  std::mutex mutex_;
  std::condition_variable released_;
  bool imageReleased_ = false;  // guarded by mutex_
  std::thread thread_;          // last: starts once the rest is set up
};

}  // namespace platform::alsa
