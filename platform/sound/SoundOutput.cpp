#include "platform/sound/SoundOutput.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cerrno>

#include "platform/sound/alsa/AlsaPcmStream.h"
#include "platform/sound/Diagnostics.h"

namespace platform::sound {

std::unique_ptr<PcmStream> OpenSoundStream(const SoundOutput& output, const WaveImage& wave, std::string& error) {
  std::string serverError;
  if (output.useServer) {
    ServerTarget target{output.server, output.device == "default" ? "" : output.device, output.identity};
    bool noServer = false;
    if (auto stream = PulsePcmStream::Open(target, wave, serverError, noServer)) return stream;
    if (!noServer) {  // a server answered and refused: its reason is the one
      error = serverError;
      return nullptr;
    }
  }
  auto stream = AlsaPcmStream::Open(output.device, wave, error);
  if (stream == nullptr && !serverError.empty()) error = serverError + "; " + error;
  return stream;
}

namespace {

// The playback PCMs ALSA's configuration names (its hints).
std::vector<std::string> AlsaPcmNames() {
  std::vector<std::string> names;
  void** hints = nullptr;
  if (snd_device_name_hint(-1, "pcm", &hints) < 0) return names;
  for (void** hint = hints; *hint != nullptr; ++hint) {
    char* name = snd_device_name_get_hint(*hint, "NAME");
    char* direction = snd_device_name_get_hint(*hint, "IOID");
    if (name != nullptr && (direction == nullptr || std::string(direction) == "Output")) names.emplace_back(name);
    free(name);
    free(direction);
  }
  snd_device_name_free_hint(hints);
  return names;
}

}  // namespace

DeviceCheck CheckDevice(const SoundOutput& output) {
  DeviceCheck check;
  if (output.device == "default") return check;
  if (output.useServer) {
    if (auto sinks = PulsePcmStream::SinkNames(output.server)) {
      check.onServer = true;
      check.known = std::find(sinks->begin(), sinks->end(), output.device) != sinks->end();
      if (!check.known) check.names = std::move(*sinks);
      return check;
    }
  }
  SilenceAlsaErrors();
  snd_pcm_t* pcm = nullptr;
  const int err = snd_pcm_open(&pcm, output.device.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
  if (err >= 0) snd_pcm_close(pcm);
  check.known = err != -ENOENT;
  if (!check.known) check.names = AlsaPcmNames();
  return check;
}

}  // namespace platform::sound
