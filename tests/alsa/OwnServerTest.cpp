// The tests' own PipeWire server on a loaded machine: once its start has
// returned, the first open through PipeWire's own ALSA plugin succeeds and
// plays, every time. A start that returned before wireplumber could link
// a stream to the sink, or before the plugin could be loaded, shows here as
// a failed first open in some of the rounds.
#include <gtest/gtest.h>

#include <sys/types.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "Process.h"
#include "PulseServer.h"
#include "TestSound.h"
#include "platform/sound/alsa/AlsaPcmStream.h"
#include "platform/sound/SoundBackend.h"
#include "platform/sound/WaveImage.h"

namespace {

using alsa_test::OwnServer;

// One busy loop per core, at normal priority, for the object's life.
class MachineLoad {
 public:
  MachineLoad() {
    const unsigned loops = std::max(2u, std::thread::hardware_concurrency());
    for (unsigned i = 0; i < loops; ++i) {
      loops_.push_back(alsa_test::Spawn({"/bin/sh", "-c", "while :; do :; done"}, "/dev/null", "/dev/null"));
    }
  }
  ~MachineLoad() {
    for (const pid_t pid : loops_) alsa_test::Terminate(pid);
  }
  MachineLoad(const MachineLoad&) = delete;
  MachineLoad& operator=(const MachineLoad&) = delete;

 private:
  std::vector<pid_t> loops_;
};

TEST(OwnServerTest, AfterEachLoadedStartTheFirstOpenThroughPipeWiresAlsaPluginPlays) {
  const alsa_test::TestSound sound = alsa_test::MakeNoiseSound(48000, 2, 16, 4800);
  const auto wave = platform::sound::ParseWaveImage(sound.image.data());
  ASSERT_TRUE(wave.has_value());
  const MachineLoad load;
  for (int round = 1; round <= 5; ++round) {
    OwnServer server(OwnServer::Kind::kPipeWireAlsa);
    std::string error;
    EXPECT_NE(platform::sound::AlsaPcmStream::Open(server.Device(), *wave, error), nullptr)
        << "round " << round << ": " << error;
    platform::sound::SoundBackend backend(server.Devices());
    EXPECT_EQ(backend.PlaySound(sound.Address(), nullptr, SND_MEMORY), 1)
        << "round " << round << ": " << backend.PlaybackError();
  }
}

}  // namespace
