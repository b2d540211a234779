#pragma once
// One open playback stream, set up for one WAV image format, as the sound
// player's thread drives it: nothing here blocks for longer than the wait
// it is given, so the player can answer a stop at once however slow the
// sound server is. The real ones are the sound server's
// (pulse/PulsePcmStream.h) and ALSA's (alsa/AlsaPcmStream.h); the tests
// drive the player through a fake one with a manual clock.
//
// Frames: one sample per channel. "Queued" frames have been written and not
// yet taken by the server; once taken, a frame is heard after the server's
// own latency. Errors are negative error numbers (-errno, as ALSA gives them); a stream that
// returns one is lost (the server went away, the device failed) and says
// why in Error().
//
// A stream over a sound server (PulsePcmStream.h) reports when it has played
// everything (ReportsDrained); the ALSA stream is watched until its queue is
// empty.
//
// Used by one thread at a time.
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

  bool operator==(const StreamLayout&) const = default;
};

class PcmStream {
 public:
  using Clock = std::chrono::steady_clock;

  explicit PcmStream(const StreamLayout& layout) : layout_(layout) {}
  virtual ~PcmStream() = default;  // drops whatever is still queued and closes
  PcmStream(const PcmStream&) = delete;
  PcmStream& operator=(const PcmStream&) = delete;

  const StreamLayout& Layout() const { return layout_; }

  // Room for frames in the queue now, or an error. An underrun while the
  // sound is being written (the machine too busy to feed it) leaves a gap;
  // the stream goes on, and counts it (CountUnderrun, Diagnostics.h): the
  // ALSA stream as it recovers here, the server's from the server's report.
  virtual long Room() = 0;
  // Waits until there is room for a period, or at most `wait`: 0 or an error.
  virtual int WaitForRoom(std::chrono::milliseconds wait) = 0;
  // Writes `frames` frames of `data` (no more than Room() said): the frames
  // written, or an error.
  virtual long Write(const uint8_t* data, size_t frames) = 0;
  // Starts the stream if it has not started yet (a sound shorter than the
  // queue never fills it): 0 or an error.
  virtual int Start() = 0;
  // Frames written and not yet taken by the server (0 once it has taken
  // everything, or run dry), or an error.
  virtual long Queued() = 0;
  // The server's own latency in frames: how long a frame it has taken is
  // still to be heard (0 when it does not say).
  virtual long ServerLatency() = 0;
  // Frames written and not yet heard: the queued ones and the server's
  // latency (some servers keep frames on their books as queued after they
  // have played them; this is the truer figure). LONG_MAX when the stream
  // cannot tell.
  virtual long Delay() = 0;
  // Whether the stream can take back frames written and not yet played
  // (Rewind); one that cannot only drops everything queued (Drop).
  virtual bool CanRewind() const = 0;
  // Frames written last that the stream can still take back (not yet on
  // their way to being heard), or an error.
  virtual long Rewindable() = 0;
  // Takes back the last `frames` frames written (no more than Rewindable()
  // said), so that the next frames written follow the ones before them:
  // the frames taken back, or an error.
  virtual long Rewind(size_t frames) = 0;
  // Drops everything queued at once, and makes the stream ready for new
  // frames (it starts again as a new stream does): the frames dropped that
  // had not been heard yet, or an error.
  virtual long Drop() = 0;

  // Makes the stream ready for the next sound of its format, which follows
  // whatever is still queued. A stream that has played everything
  // (`playedOut`) is dropped and prepared again, so that the next sound
  // starts as on a new stream; one not started yet goes on filling. False
  // when the stream is lost: it must be closed, and a new one opened.
  virtual bool Continue(bool playedOut) = 0;

  // Whether the server reports the end of what was written (a drain):
  // WaitUntilDrained then waits for that report, at most `wait`: 1 once
  // everything written has been read by the server, 0 not yet, or an error.
  virtual bool ReportsDrained() const { return false; }
  virtual int WaitUntilDrained(std::chrono::milliseconds /*wait*/) { return -1; }
  // Whether Wake ends a wait for room at once; Wake may be called from any
  // thread while another uses the stream.
  virtual bool Wakeable() const { return false; }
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
