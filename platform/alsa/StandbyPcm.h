#pragma once
// A second ALSA stream of the same format, made ready in the background
// while the first one plays, for streams that can only drop their queue
// (ALSA's PulseAudio plugin). There, making a dropped stream ready again
// connects a new stream to the sound server: a few milliseconds on
// PulseAudio, a hundred and more on PipeWire's PulseAudio server when the
// machine is busy, which a next sound would have to wait out after a stop.
// With a standby, the dropped stream is closed and swapped for it at once,
// and a next standby is opened behind it.
//
// Used by one thread at a time; the work in hand runs on a thread of its
// own, on its own PCM handle.
#include <functional>
#include <future>

typedef struct _snd_pcm snd_pcm_t;

namespace platform::alsa {

class StandbyPcm {
 public:
  // `open` opens and sets up a new PCM handle like the first one, or gives
  // nothing.
  explicit StandbyPcm(std::function<snd_pcm_t*()> open);
  ~StandbyPcm();  // waits for the work in hand, then closes the standby
  StandbyPcm(const StandbyPcm&) = delete;
  StandbyPcm& operator=(const StandbyPcm&) = delete;

  // Starts opening a new standby in the background.
  void OpenNew();
  // The standby, once it is ready (waiting for it if need be), or nothing
  // when none could be made. The caller owns it.
  snd_pcm_t* Take();
  // A stream opened now, on the calling thread, or nothing.
  snd_pcm_t* OpenNow() { return open_(); }

 private:
  const std::function<snd_pcm_t*()> open_;
  std::future<snd_pcm_t*> ready_;
};

}  // namespace platform::alsa
