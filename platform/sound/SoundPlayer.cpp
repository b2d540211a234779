#include "platform/sound/SoundPlayer.h"

#include "platform/sound/realtime/RealTime.h"
#include "platform/sound/WaveImage.h"

namespace platform::sound {

SoundPlayer::SoundPlayer(const SoundOutput& output, std::chrono::milliseconds linger)
    : SoundPlayer([output](const WaveImage& wave, std::string& error) { return OpenSoundStream(output, wave, error); },
                 linger) {}

SoundPlayer::SoundPlayer(StreamOpener open, std::chrono::milliseconds linger)
    : open_(std::move(open)), linger_(linger) {}

SoundPlayer::~SoundPlayer() {
  std::shared_ptr<SoundFeed> last;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    last = std::move(current_);
  }
}

// A next sound of the same format takes the stream over, after the fade
// still queued; otherwise the fade is heard and the stream closed before
// the next sound opens the device. Either way two sounds of the process
// never overlap.
SoundFeed::Leftover SoundPlayer::EndCurrent(const WaveImage* next) {
  if (current_ == nullptr) return {};
  current_->Stop();
  SoundFeed::Leftover left;
  if (next != nullptr && SameFormat(current_->Wave(), *next)) left = current_->HandOver();
  current_->Release();
  current_.reset();
  StreamState state;
  if (left.stream != nullptr && left.stream->State(state) < 0) left = {};  // the server went away: open anew
  return left;
}

bool SoundPlayer::Play(const void* image, bool async, bool loop) {
  std::shared_ptr<SoundFeed> playing;
  {
    const ScopedRealTimePriority switching;
    std::lock_guard<std::mutex> lock(mutex_);
    const std::optional<WaveImage> wave = ParseWaveImage(image);
    SoundFeed::Leftover left = EndCurrent(wave ? &*wave : nullptr);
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
    current_ = std::make_shared<SoundFeed>(std::move(left.stream), *wave, loop, linger_, volume_, std::move(left.tail),
                                          left.silenceQueued);
    playing = current_;
  }
  if (async || loop) return true;
  playing->WaitUntilPlayedOut();
  return playing->CurrentState() != SoundFeed::State::kFailed;
}

void SoundPlayer::Stop() {
  const ScopedRealTimePriority switching;
  std::lock_guard<std::mutex> lock(mutex_);
  // The fade plays out on the playback thread; the next Play follows it.
  if (current_ != nullptr) current_->Stop();
}

void SoundPlayer::StopAndWait() {
  std::shared_ptr<SoundFeed> playing;
  {
    const ScopedRealTimePriority switching;
    std::lock_guard<std::mutex> lock(mutex_);
    if (current_ == nullptr) return;
    current_->Stop();
    playing = current_;
  }
  playing->WaitUntilPlayedOut();
}

void SoundPlayer::SetMediaName(const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  mediaName_ = name;
}

std::string SoundPlayer::LastError() const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (current_ != nullptr) return current_->Error();
  return openError_;
}

}  // namespace platform::sound
