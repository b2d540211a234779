#include "platform/alsa/AlsaPlayer.h"

#include "platform/alsa/WaveImage.h"

namespace platform::alsa {

AlsaPlayer::~AlsaPlayer() {
  std::lock_guard<std::mutex> lock(mutex_);
  current_.reset();
}

// The previous sound fades out completely before the next one opens the
// device, so two sounds of the process never overlap.
void AlsaPlayer::EndCurrent() {
  if (current_ == nullptr) return;
  current_->Stop();
  current_->Join();
  current_.reset();
}

bool AlsaPlayer::Play(const void* image, bool async, bool loop) {
  std::lock_guard<std::mutex> lock(mutex_);
  EndCurrent();
  const std::optional<WaveImage> wave = ParseWaveImage(image);
  if (!wave) return false;
  std::unique_ptr<PcmStream> stream = PcmStream::Open(device_, *wave);
  if (stream == nullptr) return false;
  current_ = std::make_unique<Playback>(std::move(stream), *wave, loop);
  if (!async && !loop) {
    current_->Join();
    current_.reset();
  }
  return true;
}

void AlsaPlayer::Stop() {
  std::lock_guard<std::mutex> lock(mutex_);
  // The fade plays out on the playback thread; the next Play waits for it.
  if (current_ != nullptr) current_->Stop();
}

}  // namespace platform::alsa
