#include "platform/alsa/Playback.h"

#include <pthread.h>
#include <sched.h>

#include <chrono>

#include "platform/alsa/FadeOut.h"

namespace platform::alsa {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// How long one wait for room in the queue may last: also the longest a
// stop or a hand-over request goes unnoticed.
constexpr milliseconds kWriteWait{5};
// A stream that takes nothing for this long is given up (a stalled server
// must not hold a synchronous play forever).
constexpr milliseconds kStallLimit{2000};
// Bounds for writing the tail and for the queue to play out.
constexpr milliseconds kTailLimit{500};
constexpr milliseconds kPlayOutLimit{1000};
// A next sound takes over a playing stream only while this much is still
// queued, so that its first frames arrive before the queue runs dry (a
// sound server that reports running dry loses what arrives just then).
// Later, it waits for the queue to play out and starts the stream afresh.
constexpr milliseconds kHandOverMargin{10};

// A low real-time priority for the thread that feeds the sound, where the
// system grants one (it usually does only to privileged processes): the
// sound then keeps going on a busy machine. Otherwise it runs as it is.
void TryRealTimePriority() {
  sched_param param{};
  param.sched_priority = 3;
  pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
}

}  // namespace

Playback::Playback(std::unique_ptr<PcmStream> stream, const WaveImage& wave, bool loop, milliseconds linger,
                   std::vector<uint8_t> lead)
    : stream_(std::move(stream)),
      wave_(wave),
      loop_(loop),
      linger_(linger),
      lead_(std::move(lead)),
      thread_([this] { Run(); }) {}

Playback::~Playback() {
  Stop();
  Release();
}

void Playback::Stop() {
  stopRequested_.store(true);
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return imageReleased_; });
}

void Playback::WaitUntilPlayedOut() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return playedOut_; });
}

Playback::Leftover Playback::HandOver() {
  EndThread(Request::kHandOver);
  std::lock_guard<std::mutex> lock(mutex_);
  return std::move(leftover_);
}

void Playback::Release() { EndThread(Request::kRelease); }

void Playback::EndThread(Request request) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (request_ == Request::kNone) request_ = request;
    changed_.notify_all();
  }
  if (thread_.joinable()) thread_.join();
}

void Playback::ReleaseImage() {
  std::lock_guard<std::mutex> lock(mutex_);
  imageReleased_ = true;
  changed_.notify_all();
}

void Playback::MarkPlayedOut() {
  std::lock_guard<std::mutex> lock(mutex_);
  playedOut_ = true;
  changed_.notify_all();
}

bool Playback::HandOverRequested() {
  std::lock_guard<std::mutex> lock(mutex_);
  return request_ == Request::kHandOver;
}

// Writes the lead, then the image until it ends (once) or a stop is asked
// for; the stream's own ring buffer makes the loop point seamless.
void Playback::Feed() {
  const size_t frameBytes = wave_.frameBytes;
  const size_t leadFrames = lead_.size() / frameBytes;
  auto lastProgress = Clock::now();
  while (!stopRequested_.load()) {
    const bool inLead = leadWritten_ < leadFrames;
    if (!inLead && position_ == wave_.frames) {
      if (!loop_ || wave_.frames == 0) return;
      position_ = 0;
    }
    const long written =
        inLead ? stream_->WriteSome(lead_.data() + leadWritten_ * frameBytes, leadFrames - leadWritten_, kWriteWait)
               : stream_->WriteSome(wave_.samples + position_ * frameBytes, wave_.frames - position_, kWriteWait);
    if (written < 0) {
      failed_ = true;
      return;
    }
    if (written > 0) {
      (inLead ? leadWritten_ : position_) += static_cast<size_t>(written);
      if (!inLead) imageWritten_ += static_cast<size_t>(written);
      lastProgress = Clock::now();
    } else if (Clock::now() - lastProgress > kStallLimit) {
      failed_ = true;
      return;
    }
  }
}

// What follows the sound: the rest of the lead, the fade when stopped in
// the middle of the image, then a period of silence so that a device that
// runs on past the end repeats nothing.
std::vector<uint8_t> Playback::MakeTail() const {
  std::vector<uint8_t> tail(lead_.begin() + static_cast<long>(leadWritten_ * wave_.frameBytes), lead_.end());
  if (stopRequested_.load() && imageWritten_ > 0) {
    const std::vector<uint8_t> fade = MakeFadeOut(wave_, position_, loop_, FadeOutFrames(wave_));
    tail.insert(tail.end(), fade.begin(), fade.end());
  }
  const std::vector<uint8_t> silence = MakeSilence(wave_, stream_->PeriodFrames());
  tail.insert(tail.end(), silence.begin(), silence.end());
  return tail;
}

// Writes the tail unless the next sound takes the stream first; returns the
// frames written.
size_t Playback::WriteTail(const std::vector<uint8_t>& tail) {
  const size_t frames = tail.size() / wave_.frameBytes;
  const auto deadline = Clock::now() + kTailLimit;
  size_t done = 0;
  while (done < frames && !HandOverRequested()) {
    const long written = Clock::now() < deadline
                             ? stream_->WriteSome(tail.data() + done * wave_.frameBytes, frames - done, kWriteWait)
                             : -1;
    if (written < 0) {
      failed_ = true;
      break;
    }
    done += static_cast<size_t>(written);
  }
  return done;
}

// Waits until everything written has been heard: true. False when a next
// sound takes the stream over while it still plays.
bool Playback::PlayOut() {
  const auto deadline = Clock::now() + kPlayOutLimit;
  const auto heard = std::min(deadline, stream_->StartPlayOut());
  {
    std::unique_lock<std::mutex> lock(mutex_);
    if (changed_.wait_until(lock, heard - kHandOverMargin, [this] { return request_ == Request::kHandOver; })) {
      return false;
    }
  }
  std::this_thread::sleep_until(heard);
  stream_->FinishPlayOut(deadline);
  return true;
}

// Keeps the stream open for a next sound that comes a little later (a step
// ended by a timer, a synchronous play followed by another): reopening costs
// a few milliseconds. Not for long: a device held open while nothing plays
// is kept from others.
void Playback::Linger() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait_for(lock, linger_, [this] { return request_ != Request::kNone; });
}

// Gives the stream to a next sound that asked for it, or closes it.
void Playback::Finish(std::vector<uint8_t> tail, size_t tailWritten, bool playedOut) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (request_ == Request::kHandOver && !failed_) {
      tail.erase(tail.begin(), tail.begin() + static_cast<long>(tailWritten * wave_.frameBytes));
      leftover_ = Leftover{std::move(stream_), std::move(tail), playedOut};
    }
    playedOut_ = true;
    changed_.notify_all();
  }
  stream_.reset();
}

void Playback::Run() {
  TryRealTimePriority();
  Feed();
  std::vector<uint8_t> tail = MakeTail();
  ReleaseImage();
  size_t written = 0;
  bool playedOut = false;
  if (!failed_) {
    written = WriteTail(tail);
    if (!failed_ && written == tail.size() / wave_.frameBytes && PlayOut()) {
      playedOut = true;
      MarkPlayedOut();
      Linger();
    }
  }
  Finish(std::move(tail), written, playedOut);
}

}  // namespace platform::alsa
