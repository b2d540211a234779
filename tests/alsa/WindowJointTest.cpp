// The joints of the window program's run, as a user cuts every step short
// after a second (0 in the minutes field, "Megszakít" by its key): one
// step's fade is followed by the next step's tone with at most 12 ms of
// silence between, and the run's end is its last step's fade, on each way
// out. A long joint comes and goes, so each server gets four runs of twenty
// steps (76 joints), recorded on the sink's monitor.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "Process.h"
#include "PulseServer.h"
#include "Recorder.h"
#include "TestSound.h"
#include "XServer.h"

#ifdef ORVANTA_APP_PATH
namespace {

using alsa_test::OwnServer;
using std::chrono::milliseconds;

constexpr int kRuns = 4;
constexpr int kSteps = 20;
constexpr double kLongestJointMs = 12;
// PipeWire resamples: its silence may wobble by a unit or two.
constexpr int kSilent = 2;

// The silences inside the recording's sound, in milliseconds: every run of
// frames silent on every channel of 0.5 ms or more between its first and
// last sound.
std::vector<double> SilencesWithin(const std::vector<int16_t>& rec, const alsa_test::Sink& sink) {
  std::vector<double> silences;
  const size_t first = alsa_test::FirstSound(rec) / sink.channels;
  const size_t end = alsa_test::EndOfSound(rec) / sink.channels;
  const size_t least = sink.rate / 2000;
  size_t run = 0;
  for (size_t frame = first; frame < end; ++frame) {
    bool silent = true;
    for (int c = 0; c < sink.channels; ++c) silent = silent && std::abs(int(rec[frame * sink.channels + c])) <= kSilent;
    if (silent) {
      ++run;
      continue;
    }
    if (run >= least) silences.push_back(run * 1000.0 / sink.rate);
    run = 0;
  }
  return silences;
}

int Xdotool(const std::vector<std::string>& args, const std::vector<std::string>& env) {
  std::vector<std::string> argv{"xdotool"};
  argv.insert(argv.end(), args.begin(), args.end());
  return alsa_test::Run(argv, env).exitCode;
}

class WindowJointTest : public testing::TestWithParam<OwnServer::Kind> {};

TEST_P(WindowJointTest, EveryJointOfARunCutShortEverySecondHoldsAtMost12MsOfSilence) {
  OwnServer server(GetParam());
  alsa_test::XServer x;
  ASSERT_FALSE(x.Display().empty()) << "no free display";
  const alsa_test::Sink sink = alsa_test::kStereo48k;
  std::vector<std::string> env = server.ClientEnvironment();
  env.insert(env.end(), {"DISPLAY=" + x.Display(), "QT_QPA_PLATFORM=xcb", "XDG_RUNTIME_DIR=" + server.Folder(),
                         "DBUS_SESSION_BUS_ADDRESS=unix:path=" + server.Folder() + "/no-bus"});
  const std::vector<std::string> xenv{"DISPLAY=" + x.Display()};
  const pid_t pid = alsa_test::Spawn({ORVANTA_APP_PATH}, "/dev/null", server.Folder() + "/app.err", env);
  ASSERT_EQ(Xdotool({"search", "--sync", "--onlyvisible", "--name", "^Ingyenes frekvencia gener"}, xenv), 0);
  // No window manager: the main window at its stored place, unframed. The
  // minutes field gets 0, so that every step waits for its "Megszakít".
  Xdotool({"mousemove", "831", "398", "click", "1"}, xenv);
  std::this_thread::sleep_for(milliseconds(200));
  Xdotool({"key", "ctrl+a", "BackSpace", "type", "0"}, xenv);
  int joinsSeen = 0;
  std::vector<double> all;
  for (int run = 0; run < kRuns; ++run) {
    SCOPED_TRACE("run " + std::to_string(run + 1));
    alsa_test::Recorder recorder(server.Address(), sink);
    Xdotool({"mousemove", "859", "186", "click", "1"}, xenv);  // "Frekvencia generálás"
    ASSERT_EQ(Xdotool({"search", "--sync", "--onlyvisible", "--name", "^info$"}, xenv), 0);
    Xdotool({"mousemove", "5", "795"}, xenv);
    for (int step = 0; step < kSteps; ++step) {
      std::this_thread::sleep_for(milliseconds(1000));
      Xdotool({"key", "space"}, xenv);  // "Megszakít" has the focus
    }
    const std::vector<int16_t> rec = recorder.Finish(300);
    // The run's end, by "Megszakít" in its last step: the tone's fade.
    EXPECT_EQ(alsa_test::EndsInAFade(rec, sink.rate, sink.channels), "") << "the run's end";
    const std::vector<double> silences = SilencesWithin(rec, sink);
    const double longest = silences.empty() ? 0 : *std::max_element(silences.begin(), silences.end());
    size_t over = 0;
    for (const double s : silences) over += s > kLongestJointMs;
    std::printf("[ %s ] run %d: %zu silences of 0.5 ms or more among %d joints, longest %.1f ms, %zu over %.0f ms\n",
                alsa_test::KindName(GetParam()), run + 1, silences.size(), kSteps - 1, longest, over,
                kLongestJointMs);
    for (const double s : silences) {
      EXPECT_LE(s, kLongestJointMs);
      all.push_back(s);
    }
    joinsSeen += kSteps - 1;
  }
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  std::sort(all.begin(), all.end());
  std::printf("[ %s ] %d joints: %zu silences, median %.1f ms, longest %.1f ms\n", alsa_test::KindName(GetParam()),
              joinsSeen, all.size(), all.empty() ? 0.0 : all[all.size() / 2], all.empty() ? 0.0 : all.back());
}

INSTANTIATE_TEST_SUITE_P(Servers, WindowJointTest,
                         testing::Values(OwnServer::Kind::kPulseAudio, OwnServer::Kind::kPipeWirePulse,
                                         OwnServer::Kind::kPipeWireAlsa),
                         [](const auto& info) { return std::string(alsa_test::KindName(info.param)); });

}  // namespace
#endif
