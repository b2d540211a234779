#pragma once
// One sound on its way to the device: a thread of its own feeds an open
// PcmStream from the image in place, once or round and round, until the
// image ends or a stop is asked for. A stop is answered with a short fade
// (FadeOut.h) that is copied out of the image first, so the caller may free
// or rewrite the image as soon as Stop returns; the thread then writes the
// fade and a period of silence (its tail) and waits for them to be heard.
//
// The next sound of the same format takes the stream over instead of
// waiting (HandOver): it gets the stream with what is queued still playing,
// and whatever of the tail was not written yet, which it writes before its
// own frames. So the fade is heard before the next sound, and the two never
// overlap. A stream nobody takes stays open a short while after it has been
// heard (`linger`), then the thread closes it.
//
// Thread safety: Stop, WaitUntilPlayedOut, HandOver and Release are called
// from one owning thread; the playback thread touches nothing else of the
// owner's.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/alsa/PcmStream.h"
#include "platform/alsa/WaveImage.h"

namespace platform::alsa {

class Playback {
 public:
  // What an ended sound leaves to the next one of its format.
  struct Leftover {
    std::unique_ptr<PcmStream> stream;  // nothing when the stream failed or was closed
    std::vector<uint8_t> tail;          // the tail's frames not written yet
    bool playedOut = false;             // everything written has been heard
  };

  // Starts playing `wave` on `stream` (which it takes over) at once, after
  // the frames in `lead` (the tail of the sound before, in `wave`'s format);
  // keeps the stream open for `linger` once everything has been heard.
  Playback(std::unique_ptr<PcmStream> stream, const WaveImage& wave, bool loop, std::chrono::milliseconds linger,
           std::vector<uint8_t> lead = {});
  ~Playback();  // Stop, then Release
  Playback(const Playback&) = delete;
  Playback& operator=(const Playback&) = delete;

  const WaveImage& Wave() const { return wave_; }

  // Asks the sound to fade out; returns once the image is no longer read
  // (within about one period, 5 ms), not when the fade has been heard.
  void Stop();
  // Waits until everything written has been heard (the sound to its end,
  // or its fade), or the stream has failed.
  void WaitUntilPlayedOut();
  // After Stop: ends the thread and takes its stream, without waiting for
  // the tail to be heard, unless the queue is about to run dry (then after
  // it has). Only for a next sound of the same format.
  Leftover HandOver();
  // Ends the thread once the tail has been heard, closing the stream.
  void Release();

 private:
  enum class Request { kNone, kHandOver, kRelease };

  void Run();
  void Feed();
  std::vector<uint8_t> MakeTail() const;
  size_t WriteTail(const std::vector<uint8_t>& tail);
  bool PlayOut();
  void Linger();
  void Finish(std::vector<uint8_t> tail, size_t tailWritten, bool playedOut);
  void ReleaseImage();
  void MarkPlayedOut();
  bool HandOverRequested();
  void EndThread(Request request);

  std::unique_ptr<PcmStream> stream_;
  const WaveImage wave_;
  const bool loop_;
  const std::chrono::milliseconds linger_;
  const std::vector<uint8_t> lead_;
  // Thread only: frames of the lead and of the image written, the next frame
  // of the image, and whether the stream failed or stalled.
  size_t leadWritten_ = 0;
  size_t imageWritten_ = 0;
  size_t position_ = 0;
  bool failed_ = false;

  std::atomic<bool> stopRequested_{false};
  std::mutex mutex_;
  std::condition_variable changed_;
  bool imageReleased_ = false;             // guarded by mutex_
  bool playedOut_ = false;                 // guarded by mutex_
  Request request_ = Request::kNone;       // guarded by mutex_
  Leftover leftover_;                      // guarded by mutex_
  std::thread thread_;                     // last: starts once the rest is set up
};

}  // namespace platform::alsa
