#pragma once
// The private sound world of the ALSA tests. Before any test runs, the test
// program's environment points ALSA and PulseAudio at a folder of its own:
// ALSA's "default" PCM is PulseAudio's (never a sound card, even when no
// server answers), and PulseAudio is the private server started by
// sound-server in that folder on first use, with its default settings and
// one null sink per test format (PulseServer). A test may also start a
// server of its own (OwnServer): PulseAudio, or PipeWire reached through
// its PulseAudio server or straight through its own ALSA plugin, each under
// an ALSA name of its own. Nothing reaches the machine's own device or
// volume, and the machine's ALSA configuration is left as it is.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/sound/SoundBackend.h"

namespace alsa_test {

// A sink of a private server: its name, rate and channel count.
struct Sink {
  const char* name;
  uint32_t rate;
  int channels;
};
constexpr Sink kMono96k{"m96", 96000, 1};
constexpr Sink kStereo96k{"s96", 96000, 2};
constexpr Sink kMono44k{"m44", 44100, 1};
constexpr Sink kStereo44k{"s44", 44100, 2};
// PipeWire runs its graph at 48000 Hz: sounds of that rate reach a sink
// unchanged.
constexpr Sink kStereo48k{"s48", 48000, 2};

// ALSA device names defined for the tests: a PulseAudio PCM whose server
// socket refuses connections (ECONNREFUSED), and a name nothing defines.
constexpr const char* kRefusedDevice = "orvanta_refused";
constexpr const char* kUnknownDevice = "orvanta_no_such_device";

// The shared server, where ALSA's "default" goes.
class PulseServer {
 public:
  // The running server, started on first use (fails the test if it cannot).
  static PulseServer& Get();
  // Kills the server outright (SIGKILL), as a crash would, and returns once
  // it is gone; the next Get() starts a new one in the same folder, with the
  // same sinks. References to the old one must not be used afterwards.
  static void Kill();

  // Makes `sink` the default one, where ALSA's "default" PCM goes, and puts
  // its volume back to 100 %.
  void UseSink(const Sink& sink);
  // pactl's volume of `sink` per channel, as raw values ("65536" is 100 %):
  // "front-left=49153 front-right=16384", or "mono=...".
  std::string SinkVolume(const Sink& sink);
  const std::string& Folder() const { return folder_; }
  std::string Address() const { return "unix:" + folder_ + "/pa.sock"; }

 private:
  explicit PulseServer(std::string folder);
  std::string folder_;
};

// A server of a test's own, on one sink (kStereo48k), in a folder of its
// own; stopped by its processes' ids when the object goes.
class OwnServer {
 public:
  enum class Kind { kPulseAudio, kPipeWirePulse, kPipeWireAlsa };

  // Without `sessionManager`, PipeWire runs with no wireplumber: nothing
  // links a stream to its sink (as on a desktop whose session manager has
  // not started, or has crashed).
  explicit OwnServer(Kind kind, bool sessionManager = true);
  ~OwnServer();
  OwnServer(const OwnServer&) = delete;
  OwnServer& operator=(const OwnServer&) = delete;

  // Kills the server itself outright (SIGKILL), as a crash would; Start
  // brings a new one up in the same folder.
  void Kill();
  void Start();

  // The ALSA PCM that reaches it from this process, and the environment
  // that makes it ALSA's "default" for a program started from here.
  std::string Device() const;
  std::vector<std::string> ClientEnvironment() const;
  // The player's way there: the server itself, or through PipeWire's ALSA
  // plugin ALSA only.
  platform::sound::SoundSettings Devices() const;
  // Its PulseAudio server, for pactl and parec.
  std::string Address() const;
  std::string SinkVolume() const;
  void SetSinkVolume(const std::string& left, const std::string& right) const;
  const std::string& Folder() const { return folder_; }

 private:
  Kind kind_;
  bool sessionManager_;
  std::string folder_;
};

const char* KindName(OwnServer::Kind kind);

// A server address whose socket refuses connections: no server answers.
std::string RefusedServerAddress();

// pactl's list of the sink inputs of the server at `address`.
std::string SinkInputs(const std::string& address);
// Sets a sink input's volume on the server at `address`, as the user's mixer does.
void SetSinkInputVolume(const std::string& address, const std::string& index, const std::string& volume);

// pactl's volume of a sink of the server at `address`, as SinkVolume gives it.
std::string SinkVolumeAt(const std::string& address, const std::string& sink);

// Set up by the test program's main (see AlsaTestMain.cpp).
void PrepareSoundEnvironment();
void StopSoundEnvironment();

}  // namespace alsa_test
