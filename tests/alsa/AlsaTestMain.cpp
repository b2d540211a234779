// The ALSA tests' program: sets up the private sound world (PulseServer.h)
// before any test and stops its servers after the last one. Started as
// `alsa_tests --fault-child DEVICE`, it instead makes each backend call once
// on DEVICE and exits, so that a test can read what such a process prints.
#include <gtest/gtest.h>

#include <cstring>

#include "PulseServer.h"
#include "TestSound.h"
#include "platform/sound/SoundBackend.h"

namespace {

int RunFaultChild(const char* device) {
  platform::sound::SoundBackend backend({.device = device, .useServer = false});
  const alsa_test::TestSound sound = alsa_test::MakeNoiseSound(44100, 1, 16, 100);
  backend.PlaySound(sound.Address(), nullptr, SND_MEMORY | SND_ASYNC);
  WAVEOUTCAPSA caps{};
  backend.GetDevCaps(0, &caps, sizeof caps);
  DWORD volume = 0;
  backend.GetVolume(0, &volume);
  backend.SetVolume(0, 0xFFFFFFFF);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  alsa_test::PrepareSoundEnvironment();
  if (argc == 3 && std::strcmp(argv[1], "--fault-child") == 0) {
    const int code = RunFaultChild(argv[2]);
    alsa_test::StopSoundEnvironment();
    return code;
  }
  testing::InitGoogleTest(&argc, argv);
  const int code = RUN_ALL_TESTS();
  alsa_test::StopSoundEnvironment();
  return code;
}
