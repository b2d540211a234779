#include "platform/alsa/AlsaPlayer.h"

#include "platform/alsa/RealTime.h"
#include "platform/alsa/WaveImage.h"

namespace platform::alsa {

AlsaPlayer::AlsaPlayer(const SoundOutput& output, std::chrono::milliseconds linger)
    : AlsaPlayer([output](const WaveImage& wave, std::string& error) { return OpenSoundStream(output, wave, error); },
                 linger) {}

AlsaPlayer::AlsaPlayer(StreamOpener open, std::chrono::milliseconds linger)
    : open_(std::move(open)), linger_(linger) {}

AlsaPlayer::~AlsaPlayer() {
  std::shared_ptr<Playback> last;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    last = std::move(current_);
  }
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
  current_->Release();
  current_.reset();
  if (left.stream != nullptr && !left.stream->Continue(left.playedOut)) left = {};  // the server went away
  return left;
}

bool AlsaPlayer::Play(const void* image, bool async, bool loop) {
  std::shared_ptr<Playback> playing;
  {
    const ScopedRealTimePriority switching;
    std::lock_guard<std::mutex> lock(mutex_);
    const std::optional<WaveImage> wave = ParseWaveImage(image);
    Playback::Leftover left = EndCurrent(wave ? &*wave : nullptr);
    openError_.clear();
    if (!wave) {
      openError_ = "the sound is not a PCM RIFF/WAVE image this player plays";
      return false;
    }
    if (left.stream == nullptr) {
      left.stream = open_(*wave, openError_);
      if (left.stream == nullptr) return false;
    }
    left.stream->SetMediaName(mediaName_);
    current_ = std::make_shared<Playback>(std::move(left.stream), *wave, loop, linger_, volume_, std::move(left.tail),
                                          left.silenceQueued);
    playing = current_;
  }
  if (async || loop) return true;
  playing->WaitUntilPlayedOut();
  return playing->CurrentState() != Playback::State::kFailed;
}

void AlsaPlayer::Stop() {
  const ScopedRealTimePriority switching;
  std::lock_guard<std::mutex> lock(mutex_);
  // The fade plays out on the playback thread; the next Play follows it.
  if (current_ != nullptr) current_->Stop();
}

void AlsaPlayer::SetMediaName(const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  mediaName_ = name;
}

std::string AlsaPlayer::LastError() const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (current_ != nullptr) return current_->Error();
  return openError_;
}

}  // namespace platform::alsa
