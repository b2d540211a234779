#pragma once
// How a stream that never reports the end of what was written (an ALSA
// stream) tells that it has been heard: all but the last `rest` frames
// are heard once the stream's delay says so, or once the server has taken
// every frame before them and its own latency has passed, or, with a
// server that never reports its queue empty (some keep a few frames on
// their books), once a short queue has stopped moving after it had moved.
// The stream shows it every look at its queue while it drains.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace platform::sound {

class PlayOutWatch {
 public:
  using Clock = std::chrono::steady_clock;

  // A drain begins, of all but the last `rest` frames written.
  void Begin(size_t rest);
  void End() { draining_ = false; }
  bool Draining() const { return draining_; }
  // One look at the stream while it drains: its queue, its delay and its
  // server's own latency (frames), at `now`. True once heard (and from then
  // on, until the next Begin).
  bool Heard(Clock::time_point now, long queued, long delay, long latency, uint32_t rate);

 private:
  bool draining_ = false;
  bool heard_ = false;
  long rest_ = 0;
  long lastQueued_ = -1;
  bool moved_ = false;
  Clock::time_point lastChange_{};
  std::optional<Clock::time_point> heardAt_;
};

}  // namespace platform::sound
