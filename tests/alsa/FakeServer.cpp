#include "FakeServer.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <memory>
#include <optional>
#include <thread>

#include "platform/sound/PlayOutWatch.h"

namespace alsa_test {

using platform::sound::PcmStream;
using platform::sound::StreamLayout;
using platform::sound::WaveImage;

class FakeStream : public PcmStream {
 public:
  FakeStream(FakeServer& server, const StreamLayout& layout, FakeServer::Stream state)
      : PcmStream(layout), server_(server), state_(std::move(state)) {
    // Needs no lock of its own: the opener builds the stream with the mutex held, and std::mutex
    // must not be locked twice by one thread.
    server_.current_ = &state_;
  }
  ~FakeStream() override {
    std::lock_guard<std::mutex> lock(server_.mutex_);
    // A newer stream may have taken over current_ by now, and its pointer must stay.
    if (server_.current_ == &state_) server_.current_ = nullptr;
    ++server_.closes_;
  }

  long Write(const uint8_t* data, size_t frames) override {
    std::lock_guard<std::mutex> lock(server_.mutex_);
    if (server_.Dead()) return Fail();
    Resume();
    server_.writer_ = gettid();
    frames = std::min(frames, state_.bufferFrames - server_.QueuedFrames());
    const size_t samples = frames * size_t(state_.channels);
    for (size_t i = 0; i < samples; ++i) {
      state_.queue.push_back(state_.bits == 16 ? int16_t(data[2 * i] | data[2 * i + 1] << 8)
                                               : int16_t((int{data[i]} - 128) * 256));
    }
    if (server_.QueuedFrames() >= state_.bufferFrames) state_.started = true;  // ALSA starts a full stream
    return static_cast<long>(frames);
  }
  int State(platform::sound::StreamState& out) override {
    std::lock_guard<std::mutex> lock(server_.mutex_);
    if (server_.Dead()) return Fail();
    if (state_.xrun) {  // recovered: what was queued is lost, the stream starts afresh
      state_.xrun = false;
      state_.started = false;
      state_.queue.clear();
      ++server_.underrunCount_;
    }
    const long queued = static_cast<long>(server_.QueuedFrames());
    const long reported = state_.started ? std::max(queued, server_.options_.stuckQueueFrames) : queued;
    const long delay = DelayFrames();
    if (draining_ && !playedOut_) playedOut_ = Heard(reported, delay);
    out = {static_cast<long>(state_.bufferFrames) - queued, reported, delay, !(draining_ && playedOut_)};
    return 0;
  }
  int Start() override {
    std::lock_guard<std::mutex> lock(server_.mutex_);
    if (server_.Dead()) return Fail();
    state_.started = true;
    return 0;
  }
  long TakeBack(size_t frames, size_t keep) override {
    std::lock_guard<std::mutex> lock(server_.mutex_);
    if (server_.Dead()) return Fail();
    Resume();
    if (!server_.options_.rewinds) return platform::sound::kCannotTakeBack;
    const long wanted = std::min(long(server_.QueuedFrames()) - long(keep), long(frames));
    if (wanted <= 0) return 0;
    state_.queue.resize(state_.queue.size() - size_t(wanted) * size_t(state_.channels));
    return wanted;
  }
  long Reset() override {
    std::lock_guard<std::mutex> lock(server_.mutex_);
    if (server_.Dead()) return Fail();
    draining_ = playedOut_ = false;
    const long dropped = static_cast<long>(server_.QueuedFrames()) + server_.options_.latencyFrames;
    state_.queue.clear();
    state_.started = false;
    return dropped;
  }
  int Drain(size_t rest) override {
    std::lock_guard<std::mutex> lock(server_.mutex_);
    if (server_.Dead()) return Fail();
    state_.started = true;
    draining_ = true;
    playedOut_ = false;
    watch_.Begin(rest);
    heardBy_ = server_.now_ + Us(DelayFrames() * 1000000 / long(state_.rate));
    reportHeardAt_.reset();
    fellBehind_ = false;
    return 0;
  }
  // Not wakeable: its waits are short.
  int Wait(std::chrono::milliseconds wait) override {
    std::unique_lock<std::mutex> lock(server_.mutex_);
    if (server_.Dead()) return Fail();
    server_.Wait(lock, std::min(wait, std::chrono::milliseconds(5)), draining_ ? 0 : Layout().periodFrames);
    return server_.Dead() ? Fail() : 0;
  }
  Clock::time_point Now() override {
    std::lock_guard<std::mutex> lock(server_.mutex_);
    return Clock::time_point(server_.now_);
  }
  void Sleep(std::chrono::milliseconds pause) override {
    std::unique_lock<std::mutex> lock(server_.mutex_);
    server_.Wait(lock, pause, 0);
  }
  std::string Error() const override { return error_; }

 private:
  // Under the server's lock, while draining: a server's stream has been
  // heard once the delay it began with has passed (and it has taken
  // everything by then), or once it has reported
  // the drain (late, as told) and its latency has passed since; an ALSA
  // stream tells by its queue and delay, as the real one does.
  bool Heard(long reported, long delay) {
    const Us now = server_.now_;
    const long latency = server_.options_.latencyFrames;
    if (!server_.options_.drains) {
      return watch_.Heard(Clock::time_point(now), reported, delay, latency, state_.rate);
    }
    if (now >= heardBy_ && !fellBehind_) {  // unless it stalled meanwhile: then its report tells
      if (state_.queue.empty()) return true;
      fellBehind_ = true;
    }
    if (!reportHeardAt_ && state_.queue.empty() && now >= state_.lastTaken + server_.options_.drainReportedAfter) {
      reportHeardAt_ = now + Us(latency * 1000000 / long(state_.rate));
    }
    return reportHeardAt_ && now >= *reportHeardAt_;
  }
  // Under the server's lock: what is queued and the server's latency, less
  // the part of it that has passed since the queue ran empty.
  long DelayFrames() const {
    const long queued = long(server_.QueuedFrames());
    const long latency = server_.options_.latencyFrames;
    if (queued > 0 || !state_.started) return queued + latency;
    const long passed = long((server_.now_ - state_.lastTaken).count() * long(state_.rate) / 1000000);
    return std::max(latency - passed, 0L);
  }
  // Under the server's lock: a write or a take-back ends a drain; an ALSA
  // stream that has run dry after it starts afresh.
  void Resume() {
    if (!draining_) return;
    const long dry = long(state_.rate) * 5 / 1000;
    if (playedOut_ && !server_.options_.drains &&
        DelayFrames() <= dry) {
      state_.queue.clear();
      state_.started = false;
    }
    draining_ = playedOut_ = false;
  }

  int Fail() {
    error_ = "sound device 'fake' failed: Input/output error";
    return -EIO;
  }

  FakeServer& server_;
  FakeServer::Stream state_;
  std::string error_;
  bool draining_ = false;
  bool playedOut_ = false;
  platform::sound::PlayOutWatch watch_;
  Us heardBy_{0};
  bool fellBehind_ = false;
  std::optional<Us> reportHeardAt_;
};

platform::sound::StreamOpener FakeServer::Opener() {
  return [this](const WaveImage& wave, std::string& error) -> std::unique_ptr<PcmStream> {
    std::lock_guard<std::mutex> lock(mutex_);
    if (Dead()) {
      error = "cannot open sound device 'fake': Connection refused";
      return nullptr;
    }
    ++opens_;
    const size_t buffer = size_t(options_.bufferTime.count()) * wave.rate / 1000000;
    const bool handOverWindow = options_.rewinds && !options_.drains;
    const StreamLayout layout{wave.rate, wave.frameBytes, buffer, buffer / 4,
                              platform::sound::FramesIn(handOverWindow ? platform::sound::kHandOverWindow
                                                                       : platform::sound::kShortClosingSilence,
                                                        wave.rate),
                              options_.drains};
    Stream state;
    state.id = nextId_++;
    state.rate = wave.rate;
    state.channels = wave.channels;
    state.bits = wave.bitsPerSample;
    state.bufferFrames = buffer;
    return std::make_unique<FakeStream>(*this, layout, std::move(state));
  };
}

void FakeServer::StallBetween(Us from, Us to) {
  std::lock_guard<std::mutex> lock(mutex_);
  stalls_.emplace_back(from, to);
}

void FakeServer::UnderrunAt(Us at) {
  std::lock_guard<std::mutex> lock(mutex_);
  underruns_.push_back(at);
}

void FakeServer::DieAt(Us at) {
  std::lock_guard<std::mutex> lock(mutex_);
  dieAt_ = at;
}

void FakeServer::HoldUpFeederAt(Us at, Us length) {
  std::lock_guard<std::mutex> lock(mutex_);
  holdUps_.emplace_back(at, length);
}

void FakeServer::Revive() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Dead compares the clock with this time, so streams still open work again too.
  dieAt_ = Us::max();
}

void FakeServer::RunUntil(Us until) {
  LetRunUntil(until);
  // The clock moves while the player waits on its stream; with no stream
  // open, nothing happens until then, and the clock goes there at once.
  for (int turn = 0; turn < 40000; ++turn) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (current_ == nullptr) now_ = std::max(now_, until);
      if (now_ >= until) return;
    }
    std::this_thread::sleep_for(Us(200));
  }
}

void FakeServer::LetRunUntil(Us until) {
  std::lock_guard<std::mutex> lock(mutex_);
  // No wake-up is needed: a wait at the old limit returns after a short real pause, and the
  // player's next one sees the new limit.
  freezeAt_ = until;
}

Us FakeServer::Now() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return now_;
}

// A wait of the player's: the clock moves by `wait`, or less when room for
// `roomWanted` frames comes sooner, but never past the point where it
// stands still; there the player is held back a little in real time, so
// that it does not spin.
void FakeServer::Wait(std::unique_lock<std::mutex>& lock, Us wait, size_t roomWanted) {
  Us to = now_ + wait;
  // Takes the first hold-up in script order whose time has come.
  const auto holdUp = std::find_if(holdUps_.begin(), holdUps_.end(), [&](const auto& h) { return h.first <= now_; });
  if (holdUp != holdUps_.end()) {
    // Held up: the wait lasts the rest of the hold-up, whatever it asked for.
    to = std::min(now_ + holdUp->second, freezeAt_);
    // The lock is let go during the pause so that the test's thread can look around or move the
    // limit.
    if (to <= now_) {
      lock.unlock();
      std::this_thread::sleep_for(Us(50));
      lock.lock();
      return;
    }
    // With 300 ms to serve and the clock stopping in 100 ms, 200 ms are left for the next wait.
    holdUp->second -= to - now_;
    if (holdUp->second <= Us(0)) holdUps_.erase(holdUp);
    Advance(to);
    return;
  }
  if (roomWanted > 0 && current_ != nullptr && current_->started) {
    const size_t room = current_->bufferFrames - QueuedFrames();
    if (room >= roomWanted) return;
    // The extra microsecond makes up for the division rounding down: 100 frames at 44100 Hz take
    // 2267.6 µs, so 2268 are waited. A stall can still leave less room than wanted.
    const auto needed = Us(int64_t((roomWanted - room) * 1000000 / current_->rate) + 1);
    to = std::min(to, now_ + needed);
  }
  to = std::min(to, freezeAt_);
  if (to <= now_) {
    lock.unlock();
    std::this_thread::sleep_for(Us(50));
    lock.lock();
    return;
  }
  Advance(to);
}

// Moves the clock to `to` in steps of at most a millisecond, the server
// taking frames meanwhile (or silence when dry), unless it stalls.
void FakeServer::Advance(Us to) {
  while (now_ < to) {
    const Us from = now_;
    now_ = std::min(to, from + Us(1000));
    Stream* s = current_;
    if (s == nullptr || !s->started || Dead()) continue;
    for (const Us at : underruns_) {
      if (at > from && at <= now_) {
        s->xrun = true;
        s->started = false;
      }
    }
    const bool stalled = std::any_of(stalls_.begin(), stalls_.end(),
                                     [&](const auto& stall) { return now_ > stall.first && from < stall.second; });
    if (!s->started || stalled) continue;
    s->credit += double((now_ - from).count()) * s->rate / 1e6;
    const auto frames = static_cast<size_t>(s->credit);
    s->credit -= double(frames);
    if (frames == 0) continue;
    heardTimes_.emplace_back(heard_.size(), now_ + Us(options_.latencyFrames * 1000000 / long(s->rate)));
    for (size_t f = 0; f < frames * size_t(s->channels); ++f) {
      if (s->queue.empty()) {
        heard_.push_back(0);
      } else {
        heard_.push_back(s->queue.front());
        s->queue.pop_front();
        s->lastTaken = now_;
      }
    }
  }
}

size_t FakeServer::QueuedFrames() const {
  return current_ == nullptr ? 0 : current_->queue.size() / size_t(current_->channels);
}

std::vector<int16_t> FakeServer::Heard() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return heard_;
}

// Pieces are in rising order, so the last one starting at or before `sample` gives the time. The
// index counts interleaved samples, not frames.
Us FakeServer::HeardAt(size_t sample) const {
  std::lock_guard<std::mutex> lock(mutex_);
  Us at{0};
  for (const auto& [first, when] : heardTimes_) {
    if (first > sample) break;
    at = when;
  }
  return at;
}

Us FakeServer::LastSoundHeardAt() const {
  size_t last = 0;
  bool any = false;
  {
    // Released before HeardAt, which locks the mutex itself. The index stays good because heard_
    // only grows.
    std::lock_guard<std::mutex> lock(mutex_);
    for (size_t i = 0; i < heard_.size(); ++i)
      if (heard_[i] != 0) last = i, any = true;
  }
  return any ? HeardAt(last) : Us(0);
}

int FakeServer::Opens() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return opens_;
}
int FakeServer::Closes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return closes_;
}
pid_t FakeServer::Writer() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return writer_;
}

int FakeServer::Underruns() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return underrunCount_;
}

}  // namespace alsa_test
