#pragma once
// The PcmStream of an ALSA playback device, opened non-blocking with a
// queue of about 400 ms in four periods, so that a busy machine does not
// make the sound drop out. A stream that runs dry keeps running instead of
// stopping with an underrun (a device plays silence meanwhile). Underruns
// are recovered here and nowhere else. An open that does not answer within
// 5 s, and a stream that runs 5 s without taking its first frame (nothing
// plays it), fail with the reason.
//
// The player uses it where no sound server answers (PulsePcmStream.h is
// the stream over one): a sound card, ALSA's null or file plugin, or
// PipeWire's own ALSA plugin. Whether the stream can take frames back is
// tried when it opens; one that cannot drops its queue at a stop. It never
// reports that it has played out: its queue and delay tell (PlayOutWatch.h),
// and a stream that ran dry after its drain starts afresh with the next
// write (its position has gone on past what was written).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/sound/PcmStream.h"
#include "platform/sound/PlayOutWatch.h"
#include "platform/sound/WaveImage.h"

typedef struct _snd_pcm snd_pcm_t;

namespace platform::sound {

class AlsaPcmStream : public PcmStream {
 public:
  // Opens `device` for `wave`'s format. Nothing on failure, with the reason
  // in `error` ("cannot open sound device 'default': Connection refused").
  static std::unique_ptr<PcmStream> Open(const std::string& device, const WaveImage& wave, std::string& error);
  ~AlsaPcmStream() override;

  long Write(const uint8_t* data, size_t frames) override;
  int State(StreamState& state) override;
  int Start() override;
  long TakeBack(size_t frames, size_t keep) override;
  long Reset() override;
  int Drain(size_t rest) override;
  int Wait(std::chrono::milliseconds wait) override;
  Clock::time_point Now() override { return Clock::now(); }
  void Sleep(std::chrono::milliseconds pause) override;
  std::string Error() const override { return error_; }

 private:
  AlsaPcmStream(snd_pcm_t* pcm, std::string device, const StreamLayout& layout, bool rewinds)
      : PcmStream(layout), pcm_(pcm), device_(std::move(device)), rewinds_(rewinds) {}
  // Recovers from an underrun or a suspend: true. Otherwise notes the error.
  bool Recover(const char* call, long err);
  int Lost(const char* call, long err);
  int Restart();
  int Resume();
  long Room();
  long Delay();
  bool TakesNothing();

  snd_pcm_t* pcm_;
  const std::string device_;
  const bool rewinds_;
  PlayOutWatch watch_;     // while it drains
  bool playedOut_ = false;  // the drain has been heard
  std::string error_;
  // Underruns that came right after the recovery before them, in a row.
  int quickUnderruns_ = 0;
  Clock::time_point lastRecovery_{};
  // Frames written since the stream was last prepared, less those taken
  // back; whether it has ever taken one, and since when it has run without.
  long sent_ = 0;
  bool taken_ = false;
  std::optional<Clock::time_point> runningSince_;
};

}  // namespace platform::sound
