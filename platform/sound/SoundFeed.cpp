#include "platform/sound/SoundFeed.h"

#include <algorithm>

#include "platform/sound/FadeOut.h"
#include "platform/sound/realtime/RealTime.h"
#include "platform/sound/Volume.h"

namespace platform::sound {
namespace {

using Clock = PcmStream::Clock;
using std::chrono::milliseconds;

// How long one wait for room in the queue may last while the tail is
// written: also the longest a stop goes unnoticed then.
constexpr milliseconds kWriteWait{5};
// While the image is written, the thread waits longer: the stream wakes it
// when there is room for a period (about once a second on a sound server),
// and a stop wakes it at once (a stream that cannot be woken keeps its own
// waits short). Fewer wake-ups, the same promptness.
constexpr milliseconds kRefillWait{1000};
// How often the stream is looked at while it plays out, and while it
// lingers: also the longest a hand-over waits then.
constexpr milliseconds kPoll{2};
// A sound nobody wants any more (stopped or released) is waited for only
// while the server takes something within this time: a stalled server
// must not hold up a stop or the next sound.
constexpr milliseconds kPatience{300};
// The queue is refilled in steps of this much (the thread looks at it every
// kWriteWait): few, large writes, and a queue that stays this close to full.
constexpr milliseconds kRefillStep{50};
// What a stop leaves queued before the fade: the stream takes back the rest,
// so that the fade is heard this long after the position being heard then,
// not after the whole queue. It covers the time the fade takes to follow.
constexpr milliseconds kRewindMargin{10};
// A next sound takes over a playing stream only while this much is still
// queued beyond the closing silence, unless the stream plays late frames
// (StreamLayout), so that its first frames arrive before the queue runs dry
// (a sound server that reports running dry loses what arrives just then).
// Later, it waits for the queue to play out and starts the stream afresh.
// It also takes back the closing silence before it but for this much.
constexpr milliseconds kHandOverMargin{5};

bool IsFinal(SoundFeed::State state) {
  return state == SoundFeed::State::kHandingOver || state == SoundFeed::State::kClosing ||
         state == SoundFeed::State::kFailed;
}

// Everything written has been heard, or never will be.
bool IsPlayedOut(SoundFeed::State state) { return state == SoundFeed::State::kLingering || IsFinal(state); }

long Frames(milliseconds time, uint32_t rate) { return static_cast<long>(FramesIn(time, rate)); }

}  // namespace

SoundFeed::SoundFeed(std::unique_ptr<PcmStream> stream, const WaveImage& wave, bool loop, milliseconds linger,
                   const std::atomic<uint32_t>& volume, std::vector<uint8_t> lead, size_t silenceQueued)
    : stream_(std::move(stream)),
      wave_(wave),
      loop_(loop),
      linger_(linger),
      volume_(volume),
      lead_(std::move(lead)),
      silenceQueued_(silenceQueued),
      closingSilence_(std::max<size_t>(stream_->Layout().closingSilenceFrames, 1)),
      thread_([this] { Run(); }) {}

void SoundFeed::RequestStop() {
  stopRequested_.store(true);
  std::lock_guard<std::mutex> lock(mutex_);
  if (stream_ != nullptr) stream_->Wake();
}

SoundFeed::~SoundFeed() {
  Stop();
  Release();
}

void SoundFeed::Stop() {
  RequestStop();
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return stopAnswered_ || IsPlayedOut(state_); });
}

void SoundFeed::WaitUntilPlayedOut() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return IsPlayedOut(state_); });
}

SoundFeed::Leftover SoundFeed::HandOver() {
  EndThread(Request::kHandOver);
  std::lock_guard<std::mutex> lock(mutex_);
  return std::move(leftover_);
}

void SoundFeed::Release() { EndThread(Request::kRelease); }

SoundFeed::State SoundFeed::CurrentState() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return state_;
}

std::string SoundFeed::Error() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return error_;
}

void SoundFeed::EndThread(Request request) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (request_ == Request::kNone) request_ = request;
  }
  if (thread_.joinable()) thread_.join();
}

SoundFeed::Request SoundFeed::CurrentRequest() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return request_;
}

// The sound is still wanted until it is stopped or its stream released.
bool SoundFeed::Wanted() const { return !stopRequested_.load() && CurrentRequest() == Request::kNone; }

// Whether to stop waiting for a server that has taken nothing since
// `lastProgress`: never while the sound is wanted.
bool SoundFeed::GiveUp(Clock::time_point lastProgress) {
  return !Wanted() && stream_->Now() - lastProgress > kPatience;
}

void SoundFeed::Publish(State state) {
  std::lock_guard<std::mutex> lock(mutex_);
  state_ = state;
  if (state == State::kFailed) error_ = stream_->Error();
  changed_.notify_all();
}

// Every change of state happens here; each phase returns the next one.
SoundFeed::State SoundFeed::Next(State state) {
  switch (state) {
    case State::kFeeding: return Feed();
    case State::kEnding: return WriteTail();
    case State::kPlayingOut: return PlayOut();
    case State::kLingering: return Linger();
    case State::kHandingOver:
    case State::kClosing:
    case State::kFailed: break;
  }
  return state;
}

void SoundFeed::Run() {
  AskForRealTimePriority();
  State state = State::kFeeding;
  while (!IsFinal(state)) {
    state = Next(state);
    if (!IsFinal(state)) Publish(state);
  }
  Finish(state);
}

// Up to `frames` frames of the image from the current position, at the
// program's volume: in place at full volume, else scaled into a copy.
const uint8_t* SoundFeed::ImageFrames(size_t& frames) {
  const uint8_t* data = wave_.samples + position_ * wave_.frameBytes;
  const uint32_t volume = volume_.load();
  if (volume == kFullVolume) return data;
  frames = std::min(frames, stream_->Layout().periodFrames);
  scaled_.assign(data, data + frames * wave_.frameBytes);
  ApplyVolume(scaled_.data(), frames, wave_, volume);
  return scaled_.data();
}

// Writes the lead, then the image until it ends (once) or a stop is asked
// for; the stream's own ring buffer makes the loop point seamless.
SoundFeed::State SoundFeed::Feed() {
  if (!TakeBackSilence() || !WriteLead() || !WriteImage()) return State::kFailed;
  if (stopRequested_.load()) return AnswerStop() ? State::kEnding : State::kFailed;
  tail_ = MakeTail();
  return State::kEnding;
}

// How many of `frames` frames may be written now: a whole refill step of
// room is waited for unless the rest fits already (0 after such a wait,
// -1 when the stream failed).
long SoundFeed::RoomFor(size_t frames) {
  StreamState state;
  if (stream_->State(state) < 0) return -1;
  const long room = state.free;
  const size_t step = std::min<size_t>(stream_->Layout().periodFrames, Frames(kRefillStep, wave_.rate));
  if (static_cast<size_t>(room) >= std::min(frames, step)) return std::min(room, static_cast<long>(frames));
  return stream_->Wait(kRefillWait) < 0 ? -1 : 0;
}

// The lead: what the sound before still had to write of its tail, already
// at its volume.
bool SoundFeed::WriteLead() {
  const size_t leadFrames = lead_.size() / wave_.frameBytes;
  while (leadWritten_ < leadFrames && !stopRequested_.load()) {
    const long room = RoomFor(leadFrames - leadWritten_);
    if (room < 0) return false;
    const long written = room == 0 ? 0 : stream_->Write(lead_.data() + leadWritten_ * wave_.frameBytes, room);
    if (written < 0) return false;
    leadWritten_ += static_cast<size_t>(written);
  }
  return true;
}

// Up to `frames` frames of a loop from the current position, round the
// image's end as often as they reach it, at the program's volume: a refill
// of the queue goes to the stream in one write however short the image, so
// the server's client wakes once for it, not once per turn of the loop.
const uint8_t* SoundFeed::LoopFrames(size_t& frames) {
  if (position_ + frames <= wave_.frames) return ImageFrames(frames);
  scaled_.resize(frames * wave_.frameBytes);
  for (size_t done = 0, from = position_; done < frames; from = 0) {
    const size_t n = std::min(frames - done, wave_.frames - from);
    std::copy_n(wave_.samples + from * wave_.frameBytes, n * wave_.frameBytes, scaled_.data() + done * wave_.frameBytes);
    done += n;
  }
  const uint32_t volume = volume_.load();
  if (volume != kFullVolume) ApplyVolume(scaled_.data(), frames, wave_, volume);
  return scaled_.data();
}

// The image from the current position, at the program's volume, to its end
// or round and round.
bool SoundFeed::WriteImage() {
  while (!stopRequested_.load()) {
    if (position_ == wave_.frames) {
      if (!loop_ || wave_.frames == 0) break;
      position_ = 0;
    }
    const size_t left = wave_.frames - position_;
    const long room = RoomFor(loop_ ? std::max(left, stream_->Layout().bufferFrames) : left);
    if (room < 0) return false;
    if (room == 0) continue;
    size_t frames = static_cast<size_t>(room);
    const uint8_t* data = loop_ ? LoopFrames(frames) : ImageFrames(frames);
    const long written = stream_->Write(data, frames);
    if (written < 0) return false;
    position_ += static_cast<size_t>(written);
    if (loop_) position_ %= wave_.frames;
    imageWritten_ += static_cast<size_t>(written);
  }
  return true;
}

// A stop: takes back what the stream lets go of beyond the position being
// heard and a margin, so that the fade follows about the position heard
// instead of the whole queue. A stream that cannot take frames back drops
// them all at once, and the sound ends where it is cut off: the stream
// starts again as a new one, a few to tens of milliseconds later, and a
// fade then would only be a second click. Once answered, the image is no
// longer read.
bool SoundFeed::AnswerStop() {
  const size_t margin = FramesIn(kRewindMargin, stream_->Layout().rate);
  const long taken = stream_->TakeBack(imageWritten_ + tailWritten_, margin);
  if (taken == kCannotTakeBack) {
    StreamState state;
    if (stream_->State(state) < 0) return false;
    if (state.delay > static_cast<long>(margin)) {
      if (stream_->Reset() < 0) return false;
      cutOff_ = true;
      tail_ = MakeTail();
      tailWritten_ = 0;
    } else {
      Rewound(0);
    }
  } else if (taken < 0) {
    return false;
  } else {
    Rewound(static_cast<size_t>(taken));
  }
  std::lock_guard<std::mutex> lock(mutex_);
  stopAnswered_ = true;
  changed_.notify_all();
  return true;
}

// Goes back `frames` frames in what was written: the tail first, then the
// image. When any of the image went, or there is no tail yet, the tail is
// made anew, with the fade from the new position.
void SoundFeed::Rewound(size_t frames) {
  const size_t fromTail = std::min(frames, tailWritten_);
  tailWritten_ -= fromTail;
  const size_t fromImage = frames - fromTail;
  if (fromImage == 0 && !tail_.empty()) return;
  imageWritten_ -= fromImage;
  if (loop_ && wave_.frames > 0) {
    position_ = (position_ + wave_.frames - fromImage % wave_.frames) % wave_.frames;
  } else {
    position_ -= fromImage;
  }
  tail_ = MakeTail();
  tailWritten_ = 0;
}

// The closing silence of the sound before, still queued: taken back but for
// a margin, so that this sound follows the one before at once (where the
// stream cannot take it back, this sound follows it).
bool SoundFeed::TakeBackSilence() {
  if (silenceQueued_ == 0) return true;
  const long taken = stream_->TakeBack(silenceQueued_, FramesIn(kHandOverMargin, wave_.rate));
  silenceQueued_ = 0;
  return taken >= 0 || taken == kCannotTakeBack;
}

// A stop that came after the image was written, and is not answered yet.
bool SoundFeed::StopUnanswered() const { return stopRequested_.load() && !stopAnswered_; }

// What follows the sound: the rest of the lead, the fade when stopped in
// the middle of the image, then a little silence so that a device that
// runs on past the end repeats nothing. After a cut nothing: the stream
// starts afresh, and with nothing written it is not started at all.
std::vector<uint8_t> SoundFeed::MakeTail() const {
  std::vector<uint8_t> tail;
  if (cutOff_) return tail;
  tail.assign(lead_.begin() + static_cast<long>(leadWritten_ * wave_.frameBytes), lead_.end());
  if (stopRequested_.load() && imageWritten_ > 0) {
    std::vector<uint8_t> fade = MakeFadeOut(wave_, position_, loop_, FadeOutFrames(wave_));
    ApplyVolume(fade.data(), fade.size() / wave_.frameBytes, wave_, volume_.load());
    tail.insert(tail.end(), fade.begin(), fade.end());
  }
  const std::vector<uint8_t> silence = MakeSilence(wave_, closingSilence_);
  tail.insert(tail.end(), silence.begin(), silence.end());
  return tail;
}

// Writes the tail unless the next sound takes the stream first.
SoundFeed::State SoundFeed::WriteTail() {
  auto lastProgress = stream_->Now();
  while (tailWritten_ < tail_.size() / wave_.frameBytes) {
    if (StopUnanswered() && !AnswerStop()) return State::kFailed;
    if (CurrentRequest() == Request::kHandOver) return State::kHandingOver;
    const size_t frames = tail_.size() / wave_.frameBytes;
    StreamState state;
    if (stream_->State(state) < 0) return State::kFailed;
    const long room = state.free;
    if (room <= 0) {
      if (GiveUp(lastProgress)) return State::kClosing;
      if (stream_->Wait(kWriteWait) < 0) return State::kFailed;
      continue;
    }
    const size_t n = std::min(frames - tailWritten_, static_cast<size_t>(room));
    const long written = stream_->Write(tail_.data() + tailWritten_ * wave_.frameBytes, n);
    if (written < 0) return State::kFailed;
    tailWritten_ += static_cast<size_t>(written);
    lastProgress = stream_->Now();
  }
  return State::kPlayingOut;
}

// Drains the stream and waits until it says the sound has been heard, all
// but the tail's closing silence. A next sound may take the stream over
// meanwhile: at any time where the stream plays late frames, else while
// enough is still queued. A server that has taken nothing for a while is
// given up only once the sound is no longer wanted.
SoundFeed::State SoundFeed::PlayOut() {
  if (cutOff_) return State::kLingering;  // nothing left to hear: the next sound starts the stream
  if (stream_->Drain(closingSilence_) < 0) return State::kFailed;
  const long handOverQueue = static_cast<long>(closingSilence_) + Frames(kHandOverMargin, wave_.rate);
  long lastQueued = -1;
  auto lastProgress = stream_->Now();
  for (;;) {
    if (StopUnanswered()) return AnswerStop() ? State::kEnding : State::kFailed;
    StreamState state;
    if (stream_->State(state) < 0) return State::kFailed;
    if (CurrentRequest() == Request::kHandOver &&
        (stream_->Layout().takesLateFrames || state.queued > handOverQueue)) {
      return State::kHandingOver;
    }
    if (!state.playing) return State::kLingering;
    if (state.queued != lastQueued) {
      lastQueued = state.queued;
      lastProgress = stream_->Now();
    }
    if (GiveUp(lastProgress)) return State::kClosing;
    if (stream_->Wait(kPoll) < 0) return State::kFailed;
  }
}

// Keeps the stream open for a next sound that comes a little later (a step
// ended by a timer, a synchronous play followed by another): reopening costs
// a few milliseconds. Not for long: a device held open while nothing plays
// is kept from others.
SoundFeed::State SoundFeed::Linger() {
  const auto end = stream_->Now() + linger_;
  for (;;) {
    const Request request = CurrentRequest();
    if (request == Request::kHandOver) return State::kHandingOver;
    if (request == Request::kRelease || stream_->Now() >= end) return State::kClosing;
    stream_->Sleep(kPoll);
  }
}

// Gives the stream to a next sound that asked for it, or closes it.
void SoundFeed::Finish(State state) {
  std::unique_ptr<PcmStream> closing;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (state == State::kFailed) error_ = stream_->Error();
    if (state == State::kHandingOver) {
      // The next sound takes back the closing silence still queued, and
      // does not write the rest of it: it follows at once.
      const size_t tailFrames = tail_.size() / wave_.frameBytes;
      const size_t silenceFrom = tailFrames - std::min(closingSilence_, tailFrames);
      const size_t silenceWritten = tailWritten_ > silenceFrom ? tailWritten_ - silenceFrom : 0;
      tail_.resize(silenceFrom * wave_.frameBytes);
      tail_.erase(tail_.begin(),
                  tail_.begin() + static_cast<long>(std::min(tailWritten_, silenceFrom) * wave_.frameBytes));
      leftover_ = Leftover{std::move(stream_), std::move(tail_), silenceWritten};
    }
    closing = std::move(stream_);
    state_ = state;
    changed_.notify_all();
  }
}

}  // namespace platform::sound
