#pragma once
// A sound server in the test's hands, for testing the sound player's logic
// without a real one: the player opens FakeServer streams (Opener), and the
// server takes their frames at the stream's rate once a stream has started,
// playing silence when it runs dry. What it takes is "heard" after its
// latency, and kept with the time it was heard.
//
// Time is a manual clock, from 0: it passes only while the player waits
// (Sleep, Wait), never by itself, so a run is the same every time.
// The test lets it run up to a point (RunUntil), where it stands still
// until told to go on; the player's thread keeps running meanwhile, so the
// test can stop, play or release at exactly that moment.
//
// A server's stream (`drains`) reports its drain, as the sound server's
// does, and plays on from where it is from one sound to the next.
//
// The script: a stall (the server takes nothing for a while), an underrun
// (the stream drops what is queued and must be recovered), the server's
// death (every call fails; nothing opens until it is revived), a server
// that never reports its queue empty, and a feeding thread held up (its
// next wait lasts that long however short it asked for).
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/sound/SoundPlayer.h"

namespace alsa_test {

using Ms = std::chrono::milliseconds;
using Us = std::chrono::microseconds;

class FakeServer {
 public:
  struct Options {
    long latencyFrames = 0;         // the server's own latency
    long stuckQueueFrames = -1;     // the least queue it ever reports once started (-1: reports it as it is);
                                    // its delay is the true one
    Us bufferTime{400000};          // the stream's queue, in four periods
    bool rewinds = true;            // takes back frames it has not played yet (else only drops them all)
    bool drains = false;            // reports when it has played everything (a sound server's stream)
    Us drainReportedAfter{0};       // the report comes this long after the last frame was taken
                                    // (PipeWire's at its next period)
  };
  FakeServer() : FakeServer(Options{}) {}
  explicit FakeServer(const Options& options) : options_(options) {}

  platform::sound::StreamOpener Opener();

  // The script, in the clock's time.
  void StallBetween(Us from, Us to);
  void UnderrunAt(Us at);
  void DieAt(Us at);
  void Revive();
  // The player's first wait at or after `at` lasts `length` on the clock.
  void HoldUpFeederAt(Us at, Us length);

  // Lets the clock run until `until` and returns once it stands there.
  void RunUntil(Us until);
  // Lets the clock run until `until` without waiting for it (for a call
  // that waits for the sound), or with nothing to stop it.
  void LetRunUntil(Us until);
  void RunFreely() { LetRunUntil(Us::max()); }
  Us Now() const;

  // Every sample heard so far, interleaved, 8-bit samples as 16-bit ones
  // ((value - 128) × 256), and the time each frame was heard.
  std::vector<int16_t> Heard() const;
  Us HeardAt(size_t sample) const;
  // The time the last sample other than silence was heard (0 when none).
  Us LastSoundHeardAt() const;

  int Opens() const;
  int Closes() const;
  int Underruns() const;
  // The kernel id of the thread that wrote frames last (0 before any).
  pid_t Writer() const;

 private:
  friend class FakeStream;
  struct Stream {
    int id = 0;
    uint32_t rate = 0;
    int channels = 0;
    int bits = 0;
    size_t bufferFrames = 0;
    bool started = false;
    bool xrun = false;
    std::deque<int16_t> queue;  // samples written, not yet taken
    double credit = 0;          // frames the server is due to take
    Us lastTaken{0};            // when the server last took a frame
  };

  // For FakeStream, under mutex_.
  void Wait(std::unique_lock<std::mutex>& lock, Us wait, size_t roomWanted);
  void Advance(Us to);
  size_t QueuedFrames() const;
  bool Dead() const { return now_ >= dieAt_; }

  const Options options_;
  mutable std::mutex mutex_;
  Us now_{0};
  Us freezeAt_{0};
  std::vector<std::pair<Us, Us>> stalls_;
  std::vector<Us> underruns_;
  Us dieAt_ = Us::max();
  std::vector<std::pair<Us, Us>> holdUps_;
  Stream* current_ = nullptr;  // the one open stream
  int nextId_ = 1;
  int opens_ = 0, closes_ = 0, underrunCount_ = 0;
  pid_t writer_ = 0;

  std::vector<int16_t> heard_;
  std::vector<std::pair<size_t, Us>> heardTimes_;  // (first sample, when) of each piece heard
};

}  // namespace alsa_test
