#include "platform/alsa/Playback.h"

#include <pthread.h>
#include <sched.h>

#include <chrono>
#include <vector>

#include "platform/alsa/FadeOut.h"

namespace platform::alsa {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// How long one wait for room in the queue may last: also the longest a
// stop request goes unnoticed.
constexpr milliseconds kWriteWait{5};
// A stream that takes nothing for this long is given up (a stalled server
// must not hold a synchronous play forever).
constexpr milliseconds kStallLimit{2000};
// Bounds for writing the fade and for the queue to play out.
constexpr milliseconds kTailLimit{500};
constexpr milliseconds kPlayOutLimit{1000};

// A low real-time priority for the thread that feeds the sound, where the
// system grants one (it usually does only to privileged processes): the
// sound then keeps going on a busy machine. Otherwise it runs as it is.
void TryRealTimePriority() {
  sched_param param{};
  param.sched_priority = 3;
  pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
}

}  // namespace

Playback::Playback(std::unique_ptr<PcmStream> stream, const WaveImage& wave, bool loop)
    : stream_(std::move(stream)), wave_(wave), loop_(loop), thread_([this] { Run(); }) {}

Playback::~Playback() {
  Stop();
  Join();
}

void Playback::Stop() {
  stopRequested_.store(true);
  std::unique_lock<std::mutex> lock(mutex_);
  released_.wait(lock, [this] { return imageReleased_; });
}

void Playback::Join() {
  if (thread_.joinable()) thread_.join();
}

void Playback::ReleaseImage() {
  std::lock_guard<std::mutex> lock(mutex_);
  imageReleased_ = true;
  released_.notify_all();
}

// Writes the image until it ends (once) or a stop is asked for; the stream's
// own ring buffer makes the loop point seamless.
void Playback::Feed() {
  auto lastProgress = Clock::now();
  while (!stopRequested_.load()) {
    if (position_ == wave_.frames) {
      if (!loop_ || wave_.frames == 0) return;
      position_ = 0;
    }
    const long written = stream_->WriteSome(wave_.samples + position_ * wave_.frameBytes,
                                            wave_.frames - position_, kWriteWait);
    if (written < 0) return;
    if (written > 0) {
      position_ += static_cast<size_t>(written);
      lastProgress = Clock::now();
    } else if (Clock::now() - lastProgress > kStallLimit) {
      return;
    }
  }
}

void Playback::Run() {
  TryRealTimePriority();
  Feed();
  // What follows the sound: the fade when stopped, then a period of silence
  // so that a device that runs on past the end repeats nothing.
  std::vector<uint8_t> tail;
  if (stopRequested_.load()) tail = MakeFadeOut(wave_, position_, loop_, FadeOutFrames(wave_));
  const std::vector<uint8_t> silence = MakeSilence(wave_, stream_->PeriodFrames());
  tail.insert(tail.end(), silence.begin(), silence.end());
  ReleaseImage();
  stream_->WriteAll(tail.data(), tail.size() / wave_.frameBytes, kTailLimit);
  stream_->PlayOut(kPlayOutLimit);
  stream_.reset();
}

}  // namespace platform::alsa
