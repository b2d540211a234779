#pragma once
// Where the player's sound goes, and the choice made at each open: the
// desktop's sound server when one that speaks the PulseAudio protocol
// answers (PulseAudio, PipeWire through its PulseAudio server), ALSA
// otherwise (a bare sound card, PipeWire's own ALSA plugin). The choice is
// made again at every open, so a server that starts after the program is
// used from the next sound on.
#include <memory>
#include <string>
#include <vector>

#include "platform/sound/PcmStream.h"
#include "platform/sound/pulse/PulsePcmStream.h"
#include "platform/sound/WaveImage.h"

namespace platform::sound {

struct SoundOutput {
  // A server's sink, or where no server answers an ALSA PCM; "default":
  // the server's default sink, or ALSA's "default".
  std::string device = "default";
  bool useServer = true;  // false: ALSA only
  std::string server;     // the server's address; empty: the client library's default
  StreamIdentity identity;
};

// Opens a stream for `wave`'s format, or gives nothing and says why in one
// line (both reasons when neither a server nor the ALSA device plays).
std::unique_ptr<PcmStream> OpenSoundStream(const SoundOutput& output, const WaveImage& wave, std::string& error);

// Whether `output.device` is there: a sink of the server that answers, or
// where none does, an ALSA PCM that opens (or fails for a reason other than
// not being defined). When it is not, the names there are.
struct DeviceCheck {
  bool known = true;
  bool onServer = false;           // the names are the server's sinks, else ALSA's PCMs
  std::vector<std::string> names;  // when not known
};
DeviceCheck CheckDevice(const SoundOutput& output);

}  // namespace platform::sound
