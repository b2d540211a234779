#pragma once
// One open ALSA playback stream set up for a WAV image's format, written
// without blocking: every wait is bounded, so a stalled or vanished sound
// server can slow the player down but never hang it. Underruns are
// recovered here and nowhere else: a device is set up to play silence
// through them, but a sound server still reports them, and its recovery
// loses what it had queued. Used by one thread at a time.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/alsa/WaveImage.h"

typedef struct _snd_pcm snd_pcm_t;

namespace platform::alsa {

class PcmStream {
 public:
  // Opens `device` non-blocking with a buffer of about 30 ms, in four
  // periods, so that a stop is heard quickly. Nothing on failure (the
  // reason goes to the sound debug line).
  static std::unique_ptr<PcmStream> Open(const std::string& device, const WaveImage& wave);
  ~PcmStream();  // drops whatever is still queued and closes the device
  PcmStream(const PcmStream&) = delete;
  PcmStream& operator=(const PcmStream&) = delete;

  // Writes up to `frames` frames of `data` if there is room, otherwise waits
  // for room at most `wait`. Returns the frames written (0 when there was no
  // room or after a recovered underrun) or a negative ALSA error when the
  // stream is lost.
  long WriteSome(const uint8_t* data, size_t frames, std::chrono::milliseconds wait);

  // Starts the stream if it has not started yet (a sound shorter than the
  // buffer never fills it) and returns when, by the clock, everything
  // written will have been played: at least a full buffer from now, since a
  // sound server's running estimate of the delay can reach 0 early on a busy
  // machine, and closing then would cut the end off.
  std::chrono::steady_clock::time_point StartPlayOut();
  // After that time: waits, at most until `deadline`, until the stream
  // reports that everything written has been played.
  void FinishPlayOut(std::chrono::steady_clock::time_point deadline);

  // Makes the stream ready for the next sound of its format, which follows
  // whatever is still queued. A stream that has played everything
  // (`playedOut`, or one the server reported as run dry) is dropped and
  // prepared again, so that the next sound starts as on a new stream, not
  // through the recovery of an underrun that cut nothing. False when the
  // stream is lost (the server went away): it must be closed, and a new one
  // opened.
  bool Continue(bool playedOut);

  size_t PeriodFrames() const { return periodFrames_; }
  size_t FrameBytes() const { return frameBytes_; }

 private:
  PcmStream(snd_pcm_t* pcm, uint32_t rate, size_t bufferFrames, size_t periodFrames, size_t frameBytes)
      : pcm_(pcm), rate_(rate), bufferFrames_(bufferFrames), periodFrames_(periodFrames), frameBytes_(frameBytes) {}
  bool Recover(const char* call, long err);

  snd_pcm_t* pcm_;
  uint32_t rate_;
  size_t bufferFrames_;
  size_t periodFrames_;
  size_t frameBytes_;
};

}  // namespace platform::alsa
