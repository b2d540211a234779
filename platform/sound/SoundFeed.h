#pragma once
// One sound on its way to the sound server: a thread of its own feeds an
// open PcmStream from the image in place, once or round and round, until
// the image ends or a stop is asked for. The stream's queue is deep (a busy
// machine must not make the sound drop out), so a stop first takes back
// what the stream has not played yet, less a small margin, and answers with
// a short fade (FadeOut.h) from there: the fade follows about the position
// being heard. A stream that cannot take frames back (ALSA's PulseAudio
// plugin) drops its queue instead, and the sound ends where it is cut off;
// nothing follows the cut, and the stream, ready afresh, is left for the
// next sound to start. The fade is copied out of the image, so the caller
// may free or rewrite the image as soon as Stop returns; the thread then
// writes the fade and a little silence (its tail) and waits for them to be
// heard. A stop that comes after the image was written whole is answered
// the same way, from Ending or PlayingOut.
//
// The thread goes through one state at a time:
//
//   Feeding ──> Ending <──> PlayingOut ──> Lingering ──> Closing
//      │           │           │               └──────> HandingOver
//      └───────────┴───────────┴──> Failed, Closing or HandingOver
//
// Feeding writes the image (after the lead: the tail of the sound before);
// Ending writes the tail (again after a stop that came in PlayingOut);
// PlayingOut drains the stream and waits until the stream says the sound
// has been heard (each kind of stream knows that in its own way: its
// server's report, or its queue and delay).
// Lingering keeps the stream open a short while (`linger`) for a next
// sound. A slow server, or one that stalls for seconds, is waited out for
// as long as the sound is wanted; once it is not (stopped, released), the
// thread waits for it only while it makes progress. A stream error (the
// server went away) ends the sound at once: Failed, with the reason.
//
// The next sound of the same format takes the stream over instead of
// waiting (HandOver): it gets the stream with what is queued still playing,
// and whatever of the tail was not written yet, which it writes before its
// own frames. So the fade is heard before the next sound, and the two never
// overlap.
//
// The samples are scaled by the program's volume (Volume.h), read from
// `volume` as they are written, so a change reaches a playing sound too.
//
// Thread safety: RequestStop, Stop, WaitUntilPlayedOut and the readers may
// be called from any thread; HandOver and Release from the owning one.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/sound/PcmStream.h"
#include "platform/sound/WaveImage.h"

namespace platform::sound {

class SoundFeed {
 public:
  enum class State { kFeeding, kEnding, kPlayingOut, kLingering, kHandingOver, kClosing, kFailed };

  // What an ended sound leaves to the next one of its format.
  struct Leftover {
    std::unique_ptr<PcmStream> stream;  // nothing when the stream failed or was closed
    std::vector<uint8_t> tail;          // the tail's frames not written yet
    size_t silenceQueued = 0;           // frames of closing silence queued, which the next sound may take back
  };

  // Starts playing `wave` on `stream` (which it takes over) at once, after
  // the frames in `lead` (in `wave`'s format, already at their volume) and
  // in place of the last `silenceQueued` frames queued (silence);
  // keeps the stream open for `linger` once everything has been heard.
  // `volume` (a volume word) must outlive the playback.
  SoundFeed(std::unique_ptr<PcmStream> stream, const WaveImage& wave, bool loop, std::chrono::milliseconds linger,
           const std::atomic<uint32_t>& volume, std::vector<uint8_t> lead = {}, size_t silenceQueued = 0);
  ~SoundFeed();  // Stop, then Release
  SoundFeed(const SoundFeed&) = delete;
  SoundFeed& operator=(const SoundFeed&) = delete;

  const WaveImage& Wave() const { return wave_; }

  // Asks the sound to fade out, without waiting.
  void RequestStop();
  // Asks the sound to fade out; returns once the image is no longer read
  // (within one wait, about 5 ms), not when the fade has been heard.
  void Stop();
  // Waits until everything written has been heard (the sound to its end,
  // or its fade), or the stream has failed or been given up.
  void WaitUntilPlayedOut();
  // After Stop: ends the thread and takes its stream, without waiting for
  // the tail to be heard, unless the queue is about to run dry (then after
  // it has). Only for a next sound of the same format.
  Leftover HandOver();
  // Ends the thread once the tail has been heard, closing the stream.
  void Release();

  State CurrentState() const;
  // Why the stream failed, in the sound system's words; empty unless Failed.
  std::string Error() const;

 private:
  enum class Request { kNone, kHandOver, kRelease };

  void Run();
  State Next(State state);
  State Feed();
  long RoomFor(size_t frames);
  bool WriteLead();
  bool WriteImage();
  State WriteTail();
  State PlayOut();
  State Linger();
  void Finish(State state);
  bool AnswerStop();
  void Rewound(size_t frames);
  bool TakeBackSilence();
  bool StopUnanswered() const;

  const uint8_t* ImageFrames(size_t& frames);
  const uint8_t* LoopFrames(size_t& frames);
  std::vector<uint8_t> MakeTail() const;
  Request CurrentRequest() const;
  bool Wanted() const;
  bool GiveUp(std::chrono::steady_clock::time_point lastProgress);
  void Publish(State state);
  void EndThread(Request request);

  std::unique_ptr<PcmStream> stream_;
  const WaveImage wave_;
  const bool loop_;
  const std::chrono::milliseconds linger_;
  const std::atomic<uint32_t>& volume_;
  const std::vector<uint8_t> lead_;
  size_t silenceQueued_;          // thread only
  const size_t closingSilence_;   // frames of silence that end the tail
  // Thread only: frames of the lead, the image and the tail written, the
  // next frame of the image, the tail, a scratch buffer for scaled frames,
  // and whether a stop dropped the queue.
  size_t leadWritten_ = 0;
  size_t imageWritten_ = 0;
  size_t position_ = 0;
  std::vector<uint8_t> tail_;
  size_t tailWritten_ = 0;
  std::vector<uint8_t> scaled_;
  bool cutOff_ = false;  // stopped by dropping the queue: no fade

  std::atomic<bool> stopRequested_{false};
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  State state_ = State::kFeeding;      // guarded by mutex_
  Request request_ = Request::kNone;   // guarded by mutex_
  Leftover leftover_;                  // guarded by mutex_
  std::string error_;                  // guarded by mutex_
  bool stopAnswered_ = false;          // guarded by mutex_; written by the thread only
  std::thread thread_;                 // last: starts once the rest is set up
};

}  // namespace platform::sound
