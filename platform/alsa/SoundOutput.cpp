#include "platform/alsa/SoundOutput.h"

#include "platform/alsa/AlsaPcmStream.h"

namespace platform::alsa {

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

}  // namespace platform::alsa
