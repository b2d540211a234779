#include "platform/alsa/PcmStream.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <thread>

#include "platform/alsa/Diagnostics.h"

namespace platform::alsa {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The whole queue a stop has to wait through: short enough to silence a
// sound well within 50 ms, long enough to ride out a busy machine (a sound
// server keeps most of it, so a 20 ms queue leaves the player about one
// period of slack, and it underruns as soon as the machine is loaded).
constexpr unsigned kBufferMicroseconds = 30000;
constexpr milliseconds kPlayOutPoll{5};

int ToMilliseconds(milliseconds wait) { return static_cast<int>(std::max<milliseconds::rep>(wait.count(), 0)); }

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

}  // namespace

std::unique_ptr<PcmStream> PcmStream::Open(const std::string& device, const WaveImage& wave) {
  SilenceAlsaErrors();
  snd_pcm_t* pcm = nullptr;
  int err = snd_pcm_open(&pcm, device.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
  if (err < 0) {
    Failed("snd_pcm_open", err);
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
    snd_pcm_close(pcm);
    return nullptr;
  }
  return std::unique_ptr<PcmStream>(
      new PcmStream(pcm, wave.rate, bufferFrames, std::max<size_t>(periodFrames, 1), wave.frameBytes));
}

PcmStream::~PcmStream() {
  snd_pcm_drop(pcm_);
  snd_pcm_close(pcm_);
}

bool PcmStream::Recover(const char* call, long err) {
  Failed(call, static_cast<int>(err));
  if (err == -EPIPE) CountUnderrun();
  const int recovered = snd_pcm_recover(pcm_, static_cast<int>(err), /*silent=*/1);
  if (recovered < 0) Failed("snd_pcm_recover", recovered);
  return recovered >= 0;
}

long PcmStream::WriteSome(const uint8_t* data, size_t frames, milliseconds wait) {
  const snd_pcm_sframes_t avail = snd_pcm_avail_update(pcm_);
  if (avail < 0) return Recover("snd_pcm_avail_update", avail) ? 0 : avail;
  // Wait for a whole period of room unless the rest fits already.
  if (static_cast<size_t>(avail) < std::min(frames, periodFrames_)) {
    const int ready = snd_pcm_wait(pcm_, ToMilliseconds(wait));
    if (ready < 0) return Recover("snd_pcm_wait", ready) ? 0 : ready;
    return 0;
  }
  const snd_pcm_sframes_t written =
      snd_pcm_writei(pcm_, data, std::min(frames, static_cast<size_t>(avail)));
  if (written == -EAGAIN) return 0;
  if (written < 0) return Recover("snd_pcm_writei", written) ? 0 : written;
  return written;
}

Clock::time_point PcmStream::StartPlayOut() {
  const auto now = Clock::now();
  if (snd_pcm_state(pcm_) == SND_PCM_STATE_PREPARED) {
    const int err = snd_pcm_start(pcm_);
    if (err < 0) Failed("snd_pcm_start", err);
  }
  snd_pcm_sframes_t queued = 0;
  if (snd_pcm_delay(pcm_, &queued) < 0) queued = 0;
  const auto frames = std::max<snd_pcm_sframes_t>(queued, static_cast<snd_pcm_sframes_t>(bufferFrames_));
  return now + std::chrono::microseconds(frames * 1000000LL / rate_);
}

void PcmStream::FinishPlayOut(Clock::time_point deadline) {
  // A delay of nothing, or an underrun (the queue ran dry), means every
  // frame has been played.
  while (snd_pcm_state(pcm_) == SND_PCM_STATE_RUNNING && Clock::now() < deadline) {
    snd_pcm_sframes_t delay = 0;
    if (snd_pcm_delay(pcm_, &delay) < 0 || delay <= 0) return;
    std::this_thread::sleep_for(kPlayOutPoll);
  }
}

bool PcmStream::Continue(bool playedOut) {
  const snd_pcm_state_t state = snd_pcm_state(pcm_);
  if (!playedOut && state == SND_PCM_STATE_PREPARED) return true;  // not started yet: goes on filling
  if (!playedOut && state == SND_PCM_STATE_RUNNING) {
    snd_pcm_sframes_t delay = 0;
    const int err = snd_pcm_delay(pcm_, &delay);
    return err >= 0 || Failed("snd_pcm_delay", err) >= 0;
  }
  // A prepare also connects the stream to the server afresh, so it fails
  // when the server has gone.
  int err = snd_pcm_drop(pcm_);
  if (err >= 0) err = snd_pcm_prepare(pcm_);
  return err >= 0 || Failed("snd_pcm_prepare", err) >= 0;
}

}  // namespace platform::alsa
