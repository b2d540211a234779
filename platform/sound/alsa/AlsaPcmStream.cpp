#include "platform/sound/alsa/AlsaPcmStream.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <climits>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/sound/Diagnostics.h"
#include "platform/sound/realtime/RealTime.h"

namespace platform::sound {
namespace {

using std::chrono::milliseconds;

// The queue: deep enough to ride out a busy machine, where the feeding
// thread (or the sound server's own client thread) may not run for a few
// hundred milliseconds. A stop does not wait through it: the player takes
// back what has not been played yet (Rewind).
constexpr unsigned kBufferMicroseconds = 400000;
// A stream that underruns again within this time of each recovery, this
// many times in a row, is not being played at all: its server has gone
// without saying so (PipeWire's own plugin reports only underruns then).
constexpr std::chrono::milliseconds kQuickUnderrun{60};
constexpr int kQuickUnderrunsLost = 10;
// The stream cannot be woken from another thread: its waits last at most
// this long, so that a stop is noticed soon.
constexpr milliseconds kLongestWait{5};
// A drained stream with no more than this still to play when the next
// sound writes has run dry: it starts afresh. One with more queued (its
// closing silence) plays the next sound after it.
constexpr milliseconds kDryDelay{5};
// The longest an open and set-up of a device is waited for (as long as a
// slow sound server is waited for at open).
constexpr std::chrono::milliseconds kOpenPatience{5000};

// A stream that runs dry keeps running instead of stopping with an underrun
// (a device plays silence meanwhile). Recovering from an underrun would
// throw away what the sound server had queued, so a late write would lose
// sound on top of the gap; this way it only leaves the gap.
int KeepRunningWhenDry(snd_pcm_t* pcm) {
  snd_pcm_sw_params_t* params = nullptr;
  snd_pcm_sw_params_alloca(&params);
  snd_pcm_uframes_t boundary = 0;
  int err = snd_pcm_sw_params_current(pcm, params);
  if (err >= 0) err = snd_pcm_sw_params_get_boundary(params, &boundary);
  if (err >= 0) err = snd_pcm_sw_params_set_stop_threshold(pcm, params, boundary);
  if (err >= 0) err = snd_pcm_sw_params_set_silence_threshold(pcm, params, 0);
  if (err >= 0) err = snd_pcm_sw_params_set_silence_size(pcm, params, boundary);
  if (err >= 0) err = snd_pcm_sw_params(pcm, params);
  return err;
}

// Whether a rewind really takes frames back: where a frame of silence
// written to the new stream can be taken back. A stream that fails that
// (some plugins and devices) is made ready afresh, and a stop drops its
// queue instead.
bool RewindsHonestly(snd_pcm_t* pcm, const std::vector<uint8_t>& silence) {
  const bool honest = snd_pcm_writei(pcm, silence.data(), 1) == 1 && snd_pcm_rewind(pcm, 1) == 1;
  if (!honest) {
    Failed("snd_pcm_rewind (cannot take frames back; a stop drops them)", -ENOTSUP);
    snd_pcm_drop(pcm);
    snd_pcm_prepare(pcm);
  }
  return honest;
}

std::string FormatText(const WaveImage& wave) {
  return std::to_string(wave.rate) + " Hz, " + std::to_string(wave.channels) +
         (wave.channels == 1 ? " channel, " : " channels, ") + std::to_string(wave.bitsPerSample) + "-bit";
}

// Opens `device` and sets it up for `wave`'s format: the handle and its
// layout, or nothing and why.
snd_pcm_t* OpenPcm(const std::string& device, const WaveImage& wave, StreamLayout& layout, std::string& error) {
  SilenceAlsaErrors();
  const ScopedRealTimePriority carrier;  // for the client library's own thread
  snd_pcm_t* pcm = nullptr;
  int err = snd_pcm_open(&pcm, device.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
  if (err < 0) {
    Failed("snd_pcm_open", err);
    error = "cannot open sound device '" + device + "': " + snd_strerror(err);
    return nullptr;
  }
  const snd_pcm_format_t format = wave.bitsPerSample == 16 ? SND_PCM_FORMAT_S16_LE : SND_PCM_FORMAT_U8;
  err = snd_pcm_set_params(pcm, format, SND_PCM_ACCESS_RW_INTERLEAVED, wave.channels, wave.rate,
                           /*soft_resample=*/1, kBufferMicroseconds);
  snd_pcm_uframes_t bufferFrames = 0, periodFrames = 0;
  if (err >= 0) err = snd_pcm_get_params(pcm, &bufferFrames, &periodFrames);
  if (err >= 0) err = KeepRunningWhenDry(pcm);
  if (err < 0) {
    Failed("snd_pcm_set_params", err);
    error = "cannot set up sound device '" + device + "' for " + FormatText(wave) + ": " + snd_strerror(err);
    snd_pcm_close(pcm);
    return nullptr;
  }
  layout = StreamLayout{wave.rate, wave.frameBytes, std::max<size_t>(bufferFrames, 1),
                        std::max<size_t>(periodFrames, 1)};
  return pcm;
}

// An open on a thread of its own, which the caller stops waiting for once
// its patience has run out; the thread then closes what it opens.
struct PendingOpen {
  std::mutex mutex;
  std::condition_variable finished;
  bool done = false;       // guarded by mutex
  bool abandoned = false;  // guarded by mutex
  snd_pcm_t* pcm = nullptr;
  StreamLayout layout;
  std::string error;
};

// OpenPcm within kOpenPatience. PipeWire's own ALSA plugin waits in its
// set-up until a session manager links its stream to a device, without
// end when none runs, and nothing interrupts that wait: so the set-up runs
// on a thread of its own, left to finish (or not) on its own once given up.
snd_pcm_t* OpenInTime(const std::string& device, const WaveImage& wave, StreamLayout& layout, std::string& error) {
  auto pending = std::make_shared<PendingOpen>();
  std::thread([pending, device, wave] {
    StreamLayout opened;
    std::string why;
    snd_pcm_t* pcm = OpenPcm(device, wave, opened, why);
    {
      std::lock_guard<std::mutex> lock(pending->mutex);
      if (!pending->abandoned) {
        pending->pcm = pcm;
        pending->layout = opened;
        pending->error = std::move(why);
        pending->done = true;
        pending->finished.notify_all();
        return;
      }
    }
    if (pcm != nullptr) snd_pcm_close(pcm);
  }).detach();
  std::unique_lock<std::mutex> lock(pending->mutex);
  if (!pending->finished.wait_for(lock, kOpenPatience, [&] { return pending->done; })) {
    pending->abandoned = true;
    Failed("snd_pcm_open (no answer)", -ETIMEDOUT);
    error = "cannot open sound device '" + device + "' for " + FormatText(wave) + ": no answer within " +
            std::to_string(std::chrono::duration_cast<std::chrono::seconds>(kOpenPatience).count()) + " s";
    return nullptr;
  }
  layout = pending->layout;
  error = pending->error;
  return pending->pcm;
}

}  // namespace

std::unique_ptr<PcmStream> AlsaPcmStream::Open(const std::string& device, const WaveImage& wave,
                                              std::string& error) {
  StreamLayout layout;
  snd_pcm_t* pcm = OpenInTime(device, wave, layout, error);
  if (pcm == nullptr) return nullptr;
  const std::vector<uint8_t> silence(wave.frameBytes, wave.bitsPerSample == 8 ? 0x80 : 0x00);
  const bool rewinds = RewindsHonestly(pcm, silence);
  layout.closingSilenceFrames = FramesIn(rewinds ? kHandOverWindow : kShortClosingSilence, wave.rate);
  layout.takesLateFrames = false;
  return std::unique_ptr<PcmStream>(new AlsaPcmStream(pcm, device, layout, rewinds));
}

AlsaPcmStream::~AlsaPcmStream() {
  snd_pcm_drop(pcm_);
  snd_pcm_close(pcm_);
}

int AlsaPcmStream::Lost(const char* call, long err) {
  Failed(call, static_cast<int>(err));
  if (error_.empty()) error_ = "sound device '" + device_ + "' failed: " + snd_strerror(static_cast<int>(err));
  return static_cast<int>(err);
}

bool AlsaPcmStream::Recover(const char* call, long err) {
  Failed(call, static_cast<int>(err));
  if (err == -EPIPE) {
    CountUnderrun();
    const auto now = Clock::now();
    quickUnderruns_ = now - lastRecovery_ < kQuickUnderrun ? quickUnderruns_ + 1 : 0;
    lastRecovery_ = now;
    if (quickUnderruns_ >= kQuickUnderrunsLost) {
      Lost(call, err);
      return false;
    }
  }
  const int recovered = snd_pcm_recover(pcm_, static_cast<int>(err), /*silent=*/1);
  if (recovered < 0) Lost("snd_pcm_recover", recovered);
  return recovered >= 0;
}

long AlsaPcmStream::Room() {
  const snd_pcm_sframes_t avail = snd_pcm_avail_update(pcm_);
  if (avail >= 0) return avail;
  return Recover("snd_pcm_avail_update", avail) ? 0 : avail;
}

// Whether the stream has run for kOpenPatience without taking a frame:
// then nothing plays it. PipeWire's own plugin opens and starts a stream
// that no session manager links to a device, takes its first queue, and
// waits for ever. Once a frame has been taken, never asked again.
bool AlsaPcmStream::TakesNothing() {
  if (taken_) return false;
  if (snd_pcm_state(pcm_) != SND_PCM_STATE_RUNNING) {
    runningSince_.reset();
    return false;
  }
  const snd_pcm_sframes_t avail = snd_pcm_avail_update(pcm_);
  if (avail < 0) return false;  // the caller's own call reports it
  const long queued = std::max<long>(static_cast<long>(Layout().bufferFrames) - avail, 0);
  if (queued < sent_) {
    taken_ = true;
    return false;
  }
  const auto now = Clock::now();
  if (!runningSince_) runningSince_ = now;
  if (now - *runningSince_ < kOpenPatience) return false;
  Failed("snd_pcm_avail_update (no frame taken)", -ETIMEDOUT);
  if (error_.empty()) {
    error_ = "sound device '" + device_ + "' takes no frames: nothing has played its stream for " +
             std::to_string(std::chrono::duration_cast<std::chrono::seconds>(kOpenPatience).count()) + " s";
  }
  return true;
}

long AlsaPcmStream::Delay() {
  snd_pcm_sframes_t delay = 0;
  if (snd_pcm_delay(pcm_, &delay) < 0) return LONG_MAX;
  return std::max<long>(delay, 0);
}

int AlsaPcmStream::State(StreamState& out) {
  if (TakesNothing()) return -ETIMEDOUT;
  const long buffer = static_cast<long>(Layout().bufferFrames);
  if (!watch_.Draining()) {
    const long room = Room();
    if (room < 0) return static_cast<int>(room);
    out = StreamState{room, std::max(buffer - room, 0L), Delay(), true};
    return 0;
  }
  // Draining: a stream reported as run dry has played everything; no
  // recovery (that is for underruns while the sound is written), and no
  // underrun counted.
  const snd_pcm_state_t state = snd_pcm_state(pcm_);
  if (state == SND_PCM_STATE_DISCONNECTED) return Lost("snd_pcm_state", -ENODEV);
  long queued = 0;
  if (state != SND_PCM_STATE_XRUN) {
    const snd_pcm_sframes_t avail = snd_pcm_avail_update(pcm_);
    if (avail < 0 && avail != -EPIPE) return Lost("snd_pcm_avail_update", avail);
    if (avail >= 0) queued = std::max<long>(buffer - avail, 0);
  }
  const long delay = Delay();
  const long latency = delay == LONG_MAX ? 0 : std::max(delay - queued, 0L);
  playedOut_ = watch_.Heard(Now(), queued, delay, latency, Layout().rate);
  out = StreamState{std::max(buffer - queued, 0L), queued, delay, !playedOut_};
  return 0;
}

// A write or a take-back after a drain: a stream that has played out
// starts afresh; one not started yet goes on filling.
int AlsaPcmStream::Resume() {
  if (!watch_.Draining()) return 0;
  const bool dry = playedOut_ && Delay() <= static_cast<long>(FramesIn(kDryDelay, Layout().rate));
  watch_.End();
  playedOut_ = false;
  if (!dry || snd_pcm_state(pcm_) == SND_PCM_STATE_PREPARED) return 0;
  return Restart();
}

int AlsaPcmStream::Wait(milliseconds wait) {
  wait = std::clamp(wait, milliseconds(0), kLongestWait);
  if (watch_.Draining()) {
    Sleep(wait);
    return 0;
  }
  if (TakesNothing()) return -ETIMEDOUT;
  const int ready = snd_pcm_wait(pcm_, static_cast<int>(wait.count()));
  if (ready >= 0) return 0;
  return Recover("snd_pcm_wait", ready) ? 0 : ready;
}

long AlsaPcmStream::Write(const uint8_t* data, size_t frames) {
  const int resumed = Resume();
  if (resumed < 0) return resumed;
  const snd_pcm_sframes_t written = snd_pcm_writei(pcm_, data, frames);
  if (written > 0) sent_ += written;
  if (written >= 0 || written == -EAGAIN) return std::max<snd_pcm_sframes_t>(written, 0);
  return Recover("snd_pcm_writei", written) ? 0 : written;
}

int AlsaPcmStream::Start() {
  if (snd_pcm_state(pcm_) != SND_PCM_STATE_PREPARED) return 0;
  const int err = snd_pcm_start(pcm_);
  return err >= 0 ? 0 : Lost("snd_pcm_start", err);
}

int AlsaPcmStream::Drain(size_t rest) {
  const int err = Start();
  if (err < 0) return err;
  watch_.Begin(rest);
  playedOut_ = false;
  return 0;
}

long AlsaPcmStream::TakeBack(size_t frames, size_t keep) {
  const int resumed = Resume();
  if (resumed < 0) return resumed;
  if (!rewinds_) return kCannotTakeBack;
  snd_pcm_sframes_t rewindable = snd_pcm_rewindable(pcm_);
  if (rewindable < 0) return Recover("snd_pcm_rewindable", rewindable) ? 0 : rewindable;
  const long wanted = std::min(static_cast<long>(rewindable) - static_cast<long>(keep), static_cast<long>(frames));
  if (wanted <= 0) return 0;
  const snd_pcm_sframes_t rewound = snd_pcm_rewind(pcm_, static_cast<snd_pcm_uframes_t>(wanted));
  if (rewound > 0) sent_ = std::max<long>(sent_ - rewound, 0);
  if (rewound >= 0) return rewound;
  return Recover("snd_pcm_rewind", rewound) ? 0 : rewound;
}

long AlsaPcmStream::Reset() {
  watch_.End();
  playedOut_ = false;
  snd_pcm_sframes_t delay = 0;
  if (snd_pcm_delay(pcm_, &delay) < 0) delay = 0;
  const int err = Restart();
  if (err < 0) return err;
  return std::max<long>(delay, 0);
}

// Drops what is queued (silent at once) and makes the stream ready for new
// frames by preparing it again.
int AlsaPcmStream::Restart() {
  int err = snd_pcm_drop(pcm_);
  if (err < 0) return Lost("snd_pcm_drop", err);
  err = snd_pcm_prepare(pcm_);
  if (err < 0) return Lost("snd_pcm_prepare", err);
  sent_ = 0;
  return 0;
}

void AlsaPcmStream::Sleep(milliseconds pause) { std::this_thread::sleep_for(pause); }

}  // namespace platform::sound
