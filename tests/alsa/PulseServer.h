#pragma once
// The private sound world of the ALSA tests. Before any test runs, the test
// program's environment points ALSA and PulseAudio at a folder of its own:
// ALSA's "default" PCM and mixer are PulseAudio's (never a sound card, even
// when no server answers), and PulseAudio is the private server started by
// pulse-server in that folder on first use, with one null sink per test
// format. Nothing reaches the machine's own device or volume.
#include <cstdint>
#include <string>

namespace alsa_test {

// A sink of the private server: its name, rate and channel count.
struct Sink {
  const char* name;
  uint32_t rate;
  int channels;
};
constexpr Sink kMono96k{"m96", 96000, 1};
constexpr Sink kStereo96k{"s96", 96000, 2};
constexpr Sink kMono44k{"m44", 44100, 1};
constexpr Sink kStereo44k{"s44", 44100, 2};

// ALSA device names defined for the tests: a PulseAudio PCM and mixer whose
// server socket refuses connections (ECONNREFUSED), and a name nothing
// defines.
constexpr const char* kRefusedDevice = "orvanta_refused";
constexpr const char* kUnknownDevice = "orvanta_no_such_device";

class PulseServer {
 public:
  // The running server, started on first use (fails the test if it cannot).
  static PulseServer& Get();
  // Kills the server outright (SIGKILL), as a crash would, and returns once
  // it is gone; the next Get() starts a new one in the same folder, with the
  // same sinks. References to the old one must not be used afterwards.
  static void Kill();

  // Makes `sink` the default one, where ALSA's "default" PCM and mixer go,
  // and puts its volume back to 100 %.
  void UseSink(const Sink& sink);
  // pactl's volume of `sink` per channel, as raw values ("65536" is 100 %):
  // "front-left=49153 front-right=16384", or "mono=...".
  std::string SinkVolume(const Sink& sink);
  const std::string& Folder() const { return folder_; }

 private:
  explicit PulseServer(std::string folder);
  std::string folder_;
};

// PulseAudio's raw volume (0..65536), as pactl shows it, that half of a
// volume word (0..65535) becomes on the Master element.
std::string RawVolume(uint32_t half);

// Set up by the test program's main (see AlsaTestMain.cpp).
void PrepareSoundEnvironment();
void StopSoundEnvironment();

}  // namespace alsa_test
