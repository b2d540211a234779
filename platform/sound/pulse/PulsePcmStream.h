#pragma once
// The PcmStream of a sound server that speaks the PulseAudio protocol
// (PulseAudio itself, and PipeWire through its PulseAudio server): one
// connection and one playback stream over the client library's threaded
// main loop, kept from sound to sound, named as the desktop's mixer lists it.
//
// The server keeps what it has not read yet in the stream's own queue, so
// taking frames back is honest on every such server: TakeBack takes only
// the frames past the server's read position, and makes the next
// write seek back over them, overwriting them in the queue. The end of a
// sound is known from the server's drain report and its latency then, or
// from the stream's delay when the drain began, whichever comes first (some
// servers report a drain only at their next period, hundreds of
// milliseconds on); not from polling its queue. The stream's volume on the server is never set:
// the user's mixer and the server's restore module own it; the program's
// own volume is the gain on the samples written.
//
// Used by one thread at a time; the library's own thread only signals.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/sound/PcmStream.h"
#include "platform/sound/WaveImage.h"

struct pa_threaded_mainloop;
struct pa_context;
struct pa_stream;
struct pa_operation;

namespace platform::sound {

// How the program names itself and its sound to the server.
struct StreamIdentity {
  std::string appName;    // the application's name (the window's title, the tool's name)
  std::string iconName;   // the icon the package installs
  std::string appId;      // the desktop entry's name, without ".desktop"
  std::string mediaName;  // what sounds ("9918 Hz"); the application's name when empty
};

// Where the sound goes on the server.
struct ServerTarget {
  std::string server;  // the server's address; empty: the library's default (PULSE_SERVER, the user's own)
  std::string sink;    // a sink's name; empty: the server's default sink
  StreamIdentity identity;
};

class PulsePcmStream : public PcmStream {
 public:
  // Connects to the server and opens a stream for `wave`'s format. Nothing
  // on failure, with the reason in `error`; `noServer` says whether no
  // server answered at all (then ALSA may be tried), as opposed to a server
  // that refused the stream.
  static std::unique_ptr<PcmStream> Open(const ServerTarget& target, const WaveImage& wave, std::string& error,
                                         bool& noServer);
  // The names of the sinks of the server at `server` (empty: the default
  // one), or nothing when no server answers.
  static std::optional<std::vector<std::string>> SinkNames(const std::string& server);
  ~PulsePcmStream() override;

  long Write(const uint8_t* data, size_t frames) override;
  int State(StreamState& state) override;
  int Start() override;
  long TakeBack(size_t frames, size_t keep) override;
  long Reset() override;
  int Drain(size_t rest) override;
  int Wait(std::chrono::milliseconds wait) override;
  void Wake() override;
  void SetMediaName(const std::string& name) override;
  Clock::time_point Now() override { return Clock::now(); }
  void Sleep(std::chrono::milliseconds pause) override;
  std::string Error() const override { return error_; }

 private:
  struct Connection;
  PulsePcmStream(std::unique_ptr<Connection> connection, const StreamLayout& layout);
  static std::unique_ptr<Connection> Connect(const std::string& server, const StreamIdentity& identity,
                                             std::string& error);
  static void AskServerKind(Connection& connection);

  bool Alive();
  int Lost(const char* what);
  bool UpdateTiming();
  long QueuedLocked();
  long DelayLocked();
  long Room();
  long ServerLatency();
  int AskDrainLocked();
  void EndDrainLocked();
  bool Heard();

  std::unique_ptr<Connection> connection_;
  int64_t seekBack_ = 0;          // bytes the next write goes back over
  int64_t takenBack_ = 0;         // bytes taken back and not written again yet
  uint64_t writes_ = 0;           // writes made, for telling a drain report stale
  pa_operation* drain_ = nullptr; // the drain asked for, if any
  uint64_t drainAsked_ = 0;       // writes_ when it was asked
  bool draining_ = false;         // Drain was called, and nothing written since
  // When the drain will have been heard: by the delay at Drain, and once
  // the server has reported it, by its latency then.
  std::optional<Clock::time_point> heardBy_;
  std::optional<Clock::time_point> reportHeardAt_;
  std::string error_;
};

}  // namespace platform::sound
