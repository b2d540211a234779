#include "platform/alsa/AlsaPlayer.h"

#include "platform/alsa/WaveImage.h"

namespace platform::alsa {

AlsaPlayer::~AlsaPlayer() {
  std::lock_guard<std::mutex> lock(mutex_);
  current_.reset();
}

// A next sound of the same format takes the stream over, after the fade
// still queued; otherwise the fade is heard and the stream closed before
// the next sound opens the device. Either way two sounds of the process
// never overlap.
Playback::Leftover AlsaPlayer::EndCurrent(const WaveImage* next) {
  if (current_ == nullptr) return {};
  current_->Stop();
  Playback::Leftover left;
  if (next != nullptr && SameFormat(current_->Wave(), *next)) left = current_->HandOver();
  current_.reset();
  if (left.stream != nullptr && !left.stream->Continue(left.playedOut)) left = {};  // the server went away
  return left;
}

bool AlsaPlayer::Play(const void* image, bool async, bool loop) {
  std::lock_guard<std::mutex> lock(mutex_);
  const std::optional<WaveImage> wave = ParseWaveImage(image);
  Playback::Leftover left = EndCurrent(wave ? &*wave : nullptr);
  if (!wave) return false;
  if (left.stream == nullptr) {
    left.stream = PcmStream::Open(device_, *wave);
    if (left.stream == nullptr) return false;
  }
  current_ = std::make_unique<Playback>(std::move(left.stream), *wave, loop, linger_, std::move(left.tail));
  if (!async && !loop) current_->WaitUntilPlayedOut();
  return true;
}

void AlsaPlayer::Stop() {
  std::lock_guard<std::mutex> lock(mutex_);
  // The fade plays out on the playback thread; the next Play follows it.
  if (current_ != nullptr) current_->Stop();
}

}  // namespace platform::alsa
