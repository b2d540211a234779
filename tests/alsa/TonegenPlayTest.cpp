// tonegen play, run as a process against the private server (it inherits
// the test program's sound environment): it plays exactly what tonegen
// render writes, and a looping play ended by a signal leaves the device
// volume as it found it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "Process.h"
#include "PulseServer.h"
#include "Recorder.h"
#include "TestSound.h"

namespace {

using alsa_test::PulseServer;
using alsa_test::RawVolume;
using Clock = std::chrono::steady_clock;


// The exit code of `pid`, or -1 if it has not ended within `limit`.
int WaitAtMost(pid_t pid, std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (Clock::now() > deadline) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
}

// The 16-bit samples of a .wav file that tonegen render wrote.
alsa_test::TestSound ReadRendered(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  alsa_test::TestSound sound;
  sound.image.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  const uint8_t* size = sound.image.data() + 40;
  const size_t dataBytes = size[0] | size[1] << 8 | size[2] << 16 | size_t{size[3]} << 24;
  for (size_t i = 0; i + 1 < dataBytes; i += 2) {
    sound.recorded.push_back(int16_t(sound.image[44 + i] | sound.image[45 + i] << 8));
  }
  return sound;
}

TEST(TonegenPlayTest, PlaysOnceExactlyWhatRenderWrites) {
  PulseServer& server = PulseServer::Get();
  server.UseSink(alsa_test::kMono96k);
  const std::string folder = server.Folder();
  const std::vector<std::string> tone{"--frequency", "1000", "--duration", "200", "--waveform", "triangle"};
  std::vector<std::string> render{TONEGEN_PATH, "render", "-o", folder + "/tone.wav"};
  render.insert(render.end(), tone.begin(), tone.end());
  ASSERT_EQ(alsa_test::Run(render).exitCode, 0);
  const alsa_test::TestSound sound = ReadRendered(folder + "/tone.wav");
  ASSERT_EQ(sound.recorded.size(), 19200u);
  std::vector<std::string> play{TONEGEN_PATH, "play"};
  play.insert(play.end(), tone.begin(), tone.end());
  // The player's underruns are another process's: a disturbed recording is
  // tried again, at most three times, and says so.
  for (int tries = 1; tries <= 3; ++tries) {
    alsa_test::Recorder recorder(alsa_test::kMono96k);
    const pid_t pid = alsa_test::Spawn(play, "/dev/null", folder + "/play.err");
    ASSERT_EQ(WaitAtMost(pid, std::chrono::seconds(5)), 0);
    const std::vector<int16_t> rec = recorder.Finish();
    // The tone starts at 0: find it by its first non-silent sample.
    const size_t offset = alsa_test::FirstSound(rec) - alsa_test::FirstSound(sound.recorded);
    const size_t run = alsa_test::MatchingRun(rec, offset, sound, false);
    if (run == sound.recorded.size() || tries == 3) {
      EXPECT_EQ(run, sound.recorded.size());
      break;
    }
    std::printf("[ retry ] recording differs at sample %zu\n", run);
  }
}

class TonegenLoopTest : public testing::TestWithParam<int> {};

TEST_P(TonegenLoopTest, EndsOnTheSignalAndPutsTheVolumeBack) {
  PulseServer& server = PulseServer::Get();
  server.UseSink(alsa_test::kStereo96k);
  ASSERT_EQ(alsa_test::Run({"pactl", "set-sink-volume", "s96", "30000", "20000"}).exitCode, 0);
  const std::string before = "front-left=30000 front-right=20000";
  ASSERT_EQ(server.SinkVolume(alsa_test::kStereo96k), before);
  const pid_t pid = alsa_test::Spawn({TONEGEN_PATH, "play", "--loop", "--stereo", "--volume", "50:80",
                                      "--frequency", "500", "--duration", "100"},
                                     "/dev/null", server.Folder() + "/play.err");
  const std::string playing =
      "front-left=" + RawVolume(50 * 65535 / 100) + " front-right=" + RawVolume(80 * 65535 / 100);
  const auto deadline = Clock::now() + std::chrono::seconds(5);
  while (server.SinkVolume(alsa_test::kStereo96k) != playing && Clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(server.SinkVolume(alsa_test::kStereo96k), playing);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(WaitAtMost(pid, std::chrono::milliseconds(0)), -1) << "ended before the signal";
  kill(pid, GetParam());
  EXPECT_EQ(WaitAtMost(pid, std::chrono::seconds(2)), 0);
  EXPECT_EQ(server.SinkVolume(alsa_test::kStereo96k), before);
}

INSTANTIATE_TEST_SUITE_P(Signals, TonegenLoopTest, testing::Values(SIGINT, SIGTERM),
                         [](const auto& info) { return info.param == SIGINT ? "SIGINT" : "SIGTERM"; });

}  // namespace
