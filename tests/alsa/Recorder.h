#pragma once
// Records what a sink of a private server plays, through parec on its
// monitor, as 16-bit samples at the sink's own rate and channel count (so
// nothing is resampled and the recording is bit-exact). It also notes when
// each piece of the recording arrived, which tells, to within parec's own
// few milliseconds of latency, when a sample left the sink.
//
// A recording can miss a stretch of what the sink played: PipeWire's
// PulseAudio server, held up on a busy machine, loses whole graph cycles of
// its monitor capture (measured: 96 ms at once, the same stretch in two
// parec recordings side by side, with aplay as the player as well). The
// sound after such a hole arrives that much later, as time goes, than the
// sound before it, for good; Holes() tells where, so that a judge of the
// recording does not take the recorder's hole for a break in the sound.
#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "PulseServer.h"
#include "TestSound.h"

namespace alsa_test {

class Recorder {
 public:
  using Clock = std::chrono::steady_clock;

  // Starts recording `sink` of the shared server, or of the server at the
  // PulseAudio `address`, and returns once the first samples have arrived.
  explicit Recorder(const Sink& sink);
  Recorder(const std::string& address, const Sink& sink);
  ~Recorder();  // stops parec if Finish was not called
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  // Waits until the first sound (a sample that is not silence) has arrived,
  // at most `timeout`: whether it has.
  bool WaitForSound(std::chrono::milliseconds timeout) const;
  // Waits until sound has arrived and then nothing but silence for `quiet`,
  // at most `timeout`: whether it has (a sound heard to its end).
  bool WaitForSilence(std::chrono::milliseconds quiet, std::chrono::milliseconds timeout) const;
  // Keeps recording `tailMs` more, stops, and returns the interleaved samples.
  std::vector<int16_t> Finish(int tailMs = 300);
  // When the piece holding sample `index` arrived (after Finish).
  Clock::time_point ArrivalOf(size_t index) const;
  // The stretches the recording missed (after Finish; uses this recorder).
  RecordingHoles Holes() const;

 private:
  struct Piece {
    size_t endByte;  // bytes received up to and including this piece
    Clock::time_point arrived;
  };
  void Read();
  void Stop();
  double MissedMsAt(size_t index) const;

  double samplesPerMs_ = 0;
  pid_t pid_ = -1;
  int fd_ = -1;
  std::vector<uint8_t> bytes_;  // written by the reading thread until it ends
  std::vector<Piece> pieces_;
  std::atomic<bool> recording_{false};
  std::atomic<bool> soundArrived_{false};
  std::atomic<Clock::rep> lastSoundAt_{0};  // when the last piece with sound arrived
  std::thread reader_;
};

}  // namespace alsa_test
