// The tests' own PipeWire server on a loaded machine: once its start has
// returned, the first open through PipeWire's own ALSA plugin succeeds and
// plays, every time. A start that returned before wireplumber could link
// a stream to the sink, or before the plugin could be loaded, shows here as
// a failed first open in some of the rounds.
#include <gtest/gtest.h>

#include <sys/types.h>

#include <gmock/gmock.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <memory>
#include <ostream>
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

// PipeWire with no session manager (not started yet, or crashed): nothing
// links a stream to its sink. A play through its PulseAudio server, or
// through its own ALSA plugin (whose stream opens, takes its first queue
// and then waits for ever), gives up after its 5 s with the reason, instead
// of never returning or saying "OK".
struct UnlinkedCase {
  OwnServer::Kind kind;
  const char* reason;
};

void PrintTo(const UnlinkedCase& c, std::ostream* out) { *out << alsa_test::KindName(c.kind); }

class UnlinkedStreamTest : public ::testing::TestWithParam<UnlinkedCase> {};

TEST_P(UnlinkedStreamTest, APlayGivesUpWithinSecondsSayingWhy) {
  OwnServer server(GetParam().kind, /*sessionManager=*/false);
  struct Outcome {
    int played;
    std::string error;
  };
  // On a thread of its own: a play that never returns fails the test
  // instead of holding it up (the thread is then left behind).
  auto outcome = std::make_shared<std::promise<Outcome>>();
  std::future<Outcome> result = outcome->get_future();
  const platform::sound::SoundSettings devices = server.Devices();
  const auto started = std::chrono::steady_clock::now();
  std::thread([outcome, devices] {
    const alsa_test::TestSound sound = alsa_test::MakeNoiseSound(48000, 2, 16, 14400);
    platform::sound::SoundBackend backend(devices);
    const int played = backend.PlaySound(sound.Address(), nullptr, SND_MEMORY);
    outcome->set_value({played, backend.PlaybackError()});
  }).detach();
  ASSERT_EQ(result.wait_for(std::chrono::seconds(30)), std::future_status::ready) << "the play never returned";
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  const Outcome got = result.get();
  EXPECT_EQ(got.played, 0);
  EXPECT_THAT(got.error, ::testing::HasSubstr(GetParam().reason));
  EXPECT_THAT(got.error, ::testing::Not(::testing::EndsWith(": OK")));
  EXPECT_GE(seconds, 4.5) << got.error;  // the patience, not a refusal at once
}

INSTANTIATE_TEST_SUITE_P(
    NoSessionManager, UnlinkedStreamTest,
    ::testing::Values(UnlinkedCase{OwnServer::Kind::kPipeWirePulse, "cannot open a stream on the sound server"
                                                                     " for 48000 Hz, 2 channels, 16-bit: no answer within 5 s"},
                      UnlinkedCase{OwnServer::Kind::kPipeWireAlsa, "takes no frames: nothing has played its stream for 5 s"}),
    [](const ::testing::TestParamInfo<UnlinkedCase>& info) { return std::string(alsa_test::KindName(info.param.kind)); });

}  // namespace
