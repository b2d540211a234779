#pragma once
// The process's sound player, over the sound server or ALSA: one sound at
// a time, as the program expects (each sound a SoundFeed). Playing a sound ends the one before: the new sound follows the
// old one's fade on the same stream when their formats agree (starting
// within a few milliseconds), else it opens the device once the fade has
// been heard and the old stream closed. A synchronous play returns once
// the sound has been heard to its end (or stopped, from another thread, or
// the device failed); an asynchronous one returns at once, and a looping
// one repeats without a gap until it is stopped. A slow sound server is
// waited out; one that goes away ends the sound at once. Stop returns
// within about 5 ms, after which the image is no longer read; the sound
// itself falls silent within about 20 ms: the stream takes back what it has
// queued beyond the position being heard, and a 5 ms fade follows that.
// The device stays open a short while after the last sound has been heard
// (half a second unless told otherwise), for a next one; then it is closed.
//
// The player plays at the program's own volume (Volume.h), full unless
// set: never the device's or another program's.
//
// A stop and a start run at the sound's real-time priority where the
// system grants it (RealTime.h), whatever the caller's: a busy machine
// must not leave a silence between a stopped sound and the next one while
// the caller waits to be scheduled. The playback thread a start makes
// begins at that priority too.
//
// Thread safety: every call may come from any thread; calls are
// serialised, but a synchronous Play waits for its sound without holding
// the others off, so that a Stop from another thread ends it.
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/sound/SoundFeed.h"
#include "platform/sound/SoundOutput.h"

namespace platform::sound {

// How long the device stays open after the last sound, unless told otherwise.
inline constexpr std::chrono::milliseconds kDefaultLinger{500};

// Opens a stream for an image's format, or gives nothing and says why.
using StreamOpener = std::function<std::unique_ptr<PcmStream>(const WaveImage& wave, std::string& error)>;

class SoundPlayer {
 public:
  // Plays on `output` (SoundOutput.h), keeping the stream open for
  // `linger` after the last sound has been heard.
  explicit SoundPlayer(const SoundOutput& output = {}, std::chrono::milliseconds linger = kDefaultLinger);
  // Plays on the streams `open` gives (the tests' fake streams).
  SoundPlayer(StreamOpener open, std::chrono::milliseconds linger);
  ~SoundPlayer();  // stops and waits for the playback thread
  SoundPlayer(const SoundPlayer&) = delete;
  SoundPlayer& operator=(const SoundPlayer&) = delete;

  // Ends the current sound, then plays the RIFF/WAVE image at `image` in
  // place. A loop always plays in the background. False when the image is
  // not playable or the device cannot be opened (nothing plays then), and
  // for a synchronous play whose device failed while it played.
  bool Play(const void* image, bool async, bool loop);
  // Ends the current sound, if any.
  void Stop();
  // Ends the current sound, if any, and waits until its fade (or its end)
  // has been heard, or its stream has failed or been given up: the stream
  // may then close without cutting it short.
  void StopAndWait();

  // The program's volume word (left low, right high), applied from the
  // next frames written on.
  void SetVolume(uint32_t volume) { volume_.store(volume); }
  uint32_t Volume() const { return volume_.load(); }

  // What the sounds from the next one on are, for the desktop's mixer.
  void SetMediaName(const std::string& name);

  // Why the last sound started could not be played, or stopped playing,
  // in the sound system's words; empty while it plays or played well.
  std::string LastError() const;

 private:
  SoundFeed::Leftover EndCurrent(const WaveImage* next);

  const StreamOpener open_;
  const std::chrono::milliseconds linger_;
  std::atomic<uint32_t> volume_{0xFFFFFFFF};
  mutable std::mutex mutex_;
  std::shared_ptr<SoundFeed> current_;  // guarded by mutex_
  std::string openError_;              // guarded by mutex_: the last Play's, when it could not start
  std::string mediaName_;              // guarded by mutex_
};

}  // namespace platform::sound
