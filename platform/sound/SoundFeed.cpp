#include "platform/sound/SoundFeed.h"

#include <algorithm>
#include <climits>
#include <optional>

#include "platform/sound/FadeOut.h"
#include "platform/sound/realtime/RealTime.h"
#include "platform/sound/Volume.h"

namespace platform::sound {
namespace {

using Clock = PcmStream::Clock;
using std::chrono::milliseconds;

// How long one wait for room in the queue may last: also the longest a
// stop goes unnoticed while the sound is written.
constexpr milliseconds kWriteWait{5};
// A stream that can be woken (a sound server's) is waited on longer while
// the image is written: it wakes the thread when the server asks for
// frames (about once a second), and a stop wakes it at once. Fewer
// wake-ups, the same promptness.
constexpr milliseconds kWakeableWait{1000};
// How often the queue is looked at while it plays out, and while the
// stream lingers: also the longest a hand-over waits then.
constexpr milliseconds kPoll{2};
// A sound nobody wants any more (stopped or released) is waited for only
// while the server takes something within this time: a stalled server
// must not hold up a stop or the next sound.
constexpr milliseconds kPatience{300};
// The most of the server's own latency waited for once it has taken the
// last frame (a server that states more is not believed).
constexpr milliseconds kLatencyLimit{200};
// A short queue that has moved and then stays as it is this long has played
// out (the server plays a period every 7.5 ms or so while it has any): some
// servers keep a few frames on their books for good. A longer one is a
// stalled server's.
constexpr milliseconds kSettled{60};
constexpr milliseconds kSettledQueue{50};
// The queue is refilled in steps of this much (the thread looks at it every
// kWriteWait): few, large writes, and a queue that stays this close to full.
constexpr milliseconds kRefillStep{50};
// What a stop leaves queued before the fade: the stream takes back the rest,
// so that the fade is heard this long after the position being heard then,
// not after the whole queue. It covers the time the fade takes to follow.
constexpr milliseconds kRewindMargin{10};
// The silence that closes every sound's tail: short where the stream cannot
// take frames back, because a next sound of the same format follows it.
// Where it can, long: a next sound that comes this late still takes the
// stream over while it runs (taking the silence back), instead of starting
// it afresh, which PipeWire takes up to 100 ms to do on a busy machine.
constexpr milliseconds kTailSilence{5};
constexpr milliseconds kHandOverWindow{150};
// A next sound takes over a playing stream only while this much is still
// queued, so that its first frames arrive before the queue runs dry (a
// sound server that reports running dry loses what arrives just then).
// Later, it waits for the queue to play out and starts the stream afresh.
constexpr milliseconds kHandOverMargin{5};

// A server that reports its drain takes a next sound at any time, from
// where it is; an ALSA stream that can take frames back keeps running on
// the silence for a next sound that comes late.
milliseconds ClosingSilence(const PcmStream& stream) {
  return stream.CanRewind() && !stream.ReportsDrained() ? kHandOverWindow : kTailSilence;
}

bool IsFinal(SoundFeed::State state) {
  return state == SoundFeed::State::kHandingOver || state == SoundFeed::State::kClosing ||
         state == SoundFeed::State::kFailed;
}

// Everything written has been heard, or never will be.
bool IsPlayedOut(SoundFeed::State state) { return state == SoundFeed::State::kLingering || IsFinal(state); }

long Frames(milliseconds time, uint32_t rate) { return static_cast<long>(time.count() * rate / 1000); }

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
      closingSilence_(static_cast<size_t>(std::max(Frames(ClosingSilence(*stream_), wave.rate), 1L))),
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
  const long room = stream_->Room();
  if (room < 0) return -1;
  const size_t step = std::min<size_t>(stream_->Layout().periodFrames, Frames(kRefillStep, wave_.rate));
  if (static_cast<size_t>(room) >= std::min(frames, step)) return std::min(room, static_cast<long>(frames));
  return stream_->WaitForRoom(stream_->Wakeable() ? kWakeableWait : kWriteWait) < 0 ? -1 : 0;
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
  const long margin = Frames(kRewindMargin, stream_->Layout().rate);
  if (stream_->CanRewind()) {
    const long rewindable = stream_->Rewindable();
    if (rewindable < 0) return false;
    // Everything written and not heard yet, the server's own latency
    // included: what the server holds beyond what it takes back is heard
    // before the fade.
    const long delay = stream_->ReportsDrained() ? stream_->Delay() : 0;
    const long wanted = std::min(rewindable - margin, static_cast<long>(imageWritten_ + tailWritten_));
    const long rewound = wanted > 0 ? stream_->Rewind(static_cast<size_t>(wanted)) : 0;
    if (rewound < 0) return false;
    TakeBack(static_cast<size_t>(rewound));
    if (stream_->ReportsDrained()) {
      const long ahead = delay == LONG_MAX ? rewindable : std::max(delay, rewindable);
      const long left = ahead - rewound + static_cast<long>(tail_.size() / wave_.frameBytes);
      fadeHeardAt_ = stream_->Now() + std::chrono::microseconds(left * 1000000LL / stream_->Layout().rate);
    }
  } else if (stream_->Delay() > margin) {
    if (stream_->Drop() < 0) return false;
    cutOff_ = true;
    tail_ = MakeTail();
    tailWritten_ = 0;
  } else {
    TakeBack(0);
  }
  std::lock_guard<std::mutex> lock(mutex_);
  stopAnswered_ = true;
  changed_.notify_all();
  return true;
}

// Goes back `frames` frames in what was written: the tail first, then the
// image. When any of the image went, or there is no tail yet, the tail is
// made anew, with the fade from the new position.
void SoundFeed::TakeBack(size_t frames) {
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
// a margin, so that this sound follows the one before at once.
bool SoundFeed::TakeBackSilence() {
  if (silenceQueued_ == 0 || !stream_->CanRewind()) return true;
  const long rewindable = stream_->Rewindable();
  if (rewindable < 0) return false;
  const long wanted = std::min(rewindable - Frames(kHandOverMargin, wave_.rate), static_cast<long>(silenceQueued_));
  silenceQueued_ = 0;
  return wanted <= 0 || stream_->Rewind(static_cast<size_t>(wanted)) >= 0;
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
    const long room = stream_->Room();
    if (room < 0) return State::kFailed;
    if (room == 0) {
      if (GiveUp(lastProgress)) return State::kClosing;
      if (stream_->WaitForRoom(kWriteWait) < 0) return State::kFailed;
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

// Waits until the sound has been heard: the stream's delay says that all but
// the tail's closing silence has been heard, or the server has taken every
// frame before that silence and its own latency has passed, or, with a
// server that never reports its queue empty (some keep a few frames on
// their books), a short queue has stopped moving after it had moved. A
// server that has taken nothing yet is waited for. A next sound may take
// the stream over meanwhile, while enough is still queued.
SoundFeed::State SoundFeed::PlayOut() {
  if (cutOff_) {  // nothing left to hear: the next sound starts the stream
    heard_ = true;
    return State::kLingering;
  }
  if (stream_->ReportsDrained()) return DrainOut();
  if (stream_->Start() < 0) return State::kFailed;
  const uint32_t rate = stream_->Layout().rate;
  const long silence = static_cast<long>(closingSilence_);
  long lastQueued = -1;
  bool moved = false;
  auto lastProgress = stream_->Now();
  std::optional<Clock::time_point> heardAt;
  for (;;) {
    if (StopUnanswered()) return AnswerStop() ? State::kEnding : State::kFailed;
    const long queued = stream_->Queued();
    if (queued < 0) return State::kFailed;
    if (CurrentRequest() == Request::kHandOver && queued > silence + Frames(kHandOverMargin, rate)) {
      return State::kHandingOver;
    }
    const auto now = stream_->Now();
    if (queued != lastQueued) {
      moved = moved || (lastQueued >= 0 && queued < lastQueued);
      lastQueued = queued;
      lastProgress = now;
    }
    if (queued <= silence && !heardAt) {
      const long latency = std::min(stream_->ServerLatency(), Frames(kLatencyLimit, rate));
      heardAt = now + std::chrono::microseconds(latency * 1000000LL / rate);
    }
    const bool settled = moved && now - lastProgress >= kSettled && queued <= silence + Frames(kSettledQueue, rate);
    if (HeardAll(now, heardAt, settled)) {
      heard_ = true;
      return State::kLingering;
    }
    if (GiveUp(lastProgress)) return State::kClosing;
    stream_->Sleep(kPoll);
  }
}

// Waits for the server's report that it has read everything written (or
// after a stop, the time the fade takes to be heard), then for its own latency: then the
// sound has been heard. A next sound may take
// the stream over at any time meanwhile; the stream plays on from where it
// is. A server that has taken nothing for a while is given up only once
// the sound is no longer wanted.
SoundFeed::State SoundFeed::DrainOut() {
  if (stream_->Start() < 0) return State::kFailed;
  long lastQueued = -1;
  auto lastProgress = stream_->Now();
  for (;;) {
    if (StopUnanswered()) return AnswerStop() ? State::kEnding : State::kFailed;
    if (CurrentRequest() == Request::kHandOver) return State::kHandingOver;
    const int drained = stream_->WaitUntilDrained(kWriteWait);
    if (drained < 0) return State::kFailed;
    if (drained > 0) break;
    // After a stop, the fade has been heard once what was left queued and
    // the tail have played: some servers report the drain only at their
    // next period, hundreds of milliseconds on.
    if (fadeHeardAt_ && stream_->Now() >= *fadeHeardAt_) {
      heard_ = true;
      return State::kLingering;
    }
    const long queued = stream_->Queued();
    if (queued < 0) return State::kFailed;
    if (queued != lastQueued) {
      lastQueued = queued;
      lastProgress = stream_->Now();
    }
    if (GiveUp(lastProgress)) return State::kClosing;
  }
  const uint32_t rate = stream_->Layout().rate;
  const long latency = std::min(stream_->ServerLatency(), Frames(kLatencyLimit, rate));
  const auto heardAt = stream_->Now() + std::chrono::microseconds(latency * 1000000LL / rate);
  while (stream_->Now() < heardAt) {
    if (StopUnanswered()) return AnswerStop() ? State::kEnding : State::kFailed;
    if (CurrentRequest() == Request::kHandOver) return State::kHandingOver;
    stream_->Sleep(kPoll);
  }
  heard_ = true;
  return State::kLingering;
}

// The three ways an ALSA stream tells that all but the closing silence has
// been heard (PlayOut): the server's latency has passed since it took the
// last frame before the silence, a short queue has settled, or the
// stream's delay says so.
bool SoundFeed::HeardAll(Clock::time_point now, const std::optional<Clock::time_point>& heardAt, bool settled) {
  return (heardAt && now >= *heardAt) || settled || stream_->Delay() <= static_cast<long>(closingSilence_);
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
      const bool rewinds = stream_->CanRewind();
      const size_t keep = rewinds ? silenceFrom : tailFrames;
      tail_.resize(keep * wave_.frameBytes);
      tail_.erase(tail_.begin(), tail_.begin() + static_cast<long>(std::min(tailWritten_, keep) * wave_.frameBytes));
      const bool playedOut = heard_ && stream_->Delay() <= Frames(kHandOverMargin, wave_.rate);
      leftover_ = Leftover{std::move(stream_), std::move(tail_), playedOut, rewinds ? silenceWritten : 0};
    }
    closing = std::move(stream_);
    state_ = state;
    changed_.notify_all();
  }
}

}  // namespace platform::sound
