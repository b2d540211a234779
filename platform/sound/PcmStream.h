#pragma once
// One open playback stream, set up for one WAV image format, as the sound
// player's thread drives it (SoundFeed.h): write, look at its state, start,
// take back, drain, and a wait that another thread can end. Each stream
// decides for itself when what was written has been heard, and counts its
// own underruns (CountUnderrun, Diagnostics.h), so the player drives every
// one the same way. Nothing here blocks for longer than the wait it is
// given, so the player can answer a stop at once however slow the sound
// server is. The real ones are the sound server's (pulse/PulsePcmStream.h)
// and ALSA's (alsa/AlsaPcmStream.h); the tests drive the player through a
// fake one with a manual clock.
//
// Frames: one sample per channel. "Queued" frames have been written and not
// yet taken by the server; once taken, a frame is heard after the server's
// own latency. Errors are negative error numbers (-errno, as ALSA gives
// them); a stream that returns one is lost (the server went away, the
// device failed) and says why in Error().
//
// Used by one thread at a time, but for Wake.
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform::sound {

struct StreamLayout {
  uint32_t rate = 0;          // frames per second
  size_t frameBytes = 0;      // bytes of one frame
  size_t bufferFrames = 0;    // the whole queue
  size_t periodFrames = 0;    // the unit the server takes frames in
  // What the stream found when it opened about a next sound that follows
  // on it: the silence a sound ends with (a next sound that comes while it
  // plays takes it back and follows at once), and whether the next one may
  // take the stream over at any time, even once it has run dry (a sound
  // server plays what comes late from where it is). Where it may not, it
  // takes the stream over only while a little is still queued.
  size_t closingSilenceFrames = 0;
  bool takesLateFrames = false;

  bool operator==(const StreamLayout&) const = default;
};

// What a stream holds now.
struct StreamState {
  long free = 0;         // frames that may be written now
  long queued = 0;       // frames written and not yet taken by the server
  long delay = 0;        // frames until a frame written now is heard (LONG_MAX: the stream cannot tell)
  bool playing = false;  // something written is still to be heard; false once a drain has played out
};

// The closing silences streams choose (StreamLayout): short where a next
// sound cannot take the silence back, or need not (a server that plays
// late frames); long where it can and must, so that a next sound that
// comes this late still takes the running stream over instead of starting
// it afresh, which PipeWire takes up to 100 ms to do on a busy machine.
inline constexpr std::chrono::milliseconds kShortClosingSilence{5};
inline constexpr std::chrono::milliseconds kHandOverWindow{150};

inline size_t FramesIn(std::chrono::milliseconds time, uint32_t rate) {
  return static_cast<size_t>(time.count()) * rate / 1000;
}

// TakeBack's answer from a stream that cannot take frames back at all
// (ALSA's PulseAudio plugin): not an error; such a stream can only Reset.
inline constexpr long kCannotTakeBack = -ENOTSUP;

class PcmStream {
 public:
  using Clock = std::chrono::steady_clock;

  explicit PcmStream(const StreamLayout& layout) : layout_(layout) {}
  virtual ~PcmStream() = default;  // drops whatever is still queued and closes
  PcmStream(const PcmStream&) = delete;
  PcmStream& operator=(const PcmStream&) = delete;

  const StreamLayout& Layout() const { return layout_; }

  // Writes `frames` frames of `data` (no more than the state's `free`): the
  // frames written, or an error. A stream that had played out starts again
  // with them, as a new stream does; one that is still playing plays them
  // after what it holds.
  virtual long Write(const uint8_t* data, size_t frames) = 0;
  // What the stream holds now (an underrun while writing is recovered and
  // counted here): 0, or an error.
  virtual int State(StreamState& state) = 0;
  // Starts the stream if it has not started yet (a sound shorter than the
  // queue never fills it): 0 or an error.
  virtual int Start() = 0;
  // Takes back up to `frames` of the frames written last, leaving at least
  // `keep` frames to be heard before the next frame written follows them:
  // the frames taken back, kCannotTakeBack, or an error.
  virtual long TakeBack(size_t frames, size_t keep) = 0;
  // Drops everything queued at once: the stream starts again as a new one
  // with the next frames written. The frames dropped, or an error.
  virtual long Reset() = 0;
  // Plays out what was written (started if need be): the state's `playing`
  // turns false once all but the last `rest` frames written have been
  // heard, as the stream tells it (its server's report and latency, or its
  // queue and delay). A write ends the drain. 0 or an error.
  virtual int Drain(size_t rest) = 0;
  // Waits, at most `wait`, for room for a period while writing, for a
  // change while draining, or until Wake: 0 or an error. A stream that
  // cannot be woken keeps its waits short (about 5 ms), so that a stop is
  // noticed soon all the same.
  virtual int Wait(std::chrono::milliseconds wait) = 0;
  // Ends a wait at once, from any thread.
  virtual void Wake() {}

  // What the stream plays now, for the desktop's mixer ("9918 Hz").
  virtual void SetMediaName(const std::string& /*name*/) {}
  // The stream's clock, and a pause on it.
  virtual Clock::time_point Now() = 0;
  virtual void Sleep(std::chrono::milliseconds pause) = 0;
  // What failed, in the sound system's words, once an error was returned.
  virtual std::string Error() const = 0;

 private:
  StreamLayout layout_;
};

}  // namespace platform::sound
