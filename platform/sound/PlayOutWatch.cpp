#include "platform/sound/PlayOutWatch.h"

#include <algorithm>

namespace platform::sound {
namespace {

using std::chrono::milliseconds;

// The most of the server's own latency waited for once it has taken the
// last frame (a server that states more is not believed).
constexpr milliseconds kLatencyLimit{200};
// A short queue that has moved and then stays as it is this long has played
// out (the server plays a period every 7.5 ms or so while it has any): some
// servers keep a few frames on their books for good. A longer one is a
// stalled server's.
constexpr milliseconds kSettled{60};
constexpr milliseconds kSettledQueue{50};

long Frames(milliseconds time, uint32_t rate) { return static_cast<long>(time.count() * rate / 1000); }

}  // namespace

void PlayOutWatch::Begin(size_t rest) {
  *this = PlayOutWatch{};
  draining_ = true;
  rest_ = static_cast<long>(rest);
}

bool PlayOutWatch::Heard(Clock::time_point now, long queued, long delay, long latency, uint32_t rate) {
  if (heard_) return true;
  if (queued != lastQueued_) {
    moved_ = moved_ || (lastQueued_ >= 0 && queued < lastQueued_);
    lastQueued_ = queued;
    lastChange_ = now;
  }
  if (queued <= rest_ && !heardAt_) {
    const long wait = std::clamp(latency, 0L, Frames(kLatencyLimit, rate));
    heardAt_ = now + std::chrono::microseconds(wait * 1000000LL / rate);
  }
  const bool settled = moved_ && now - lastChange_ >= kSettled && queued <= rest_ + Frames(kSettledQueue, rate);
  heard_ = (heardAt_ && now >= *heardAt_) || settled || delay <= rest_;
  return heard_;
}

}  // namespace platform::sound
