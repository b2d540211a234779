// Every stop by a signal is heard as a fade before the process goes: a
// table of {tonegen play --loop, play -d, programme} x {INT, TERM, HUP,
// QUIT}, and of the window program's run x {TERM, INT}, on each way out
// (PulseAudio, PipeWire through its PulseAudio server, PipeWire through its
// own ALSA plugin), each recorded on the sink's monitor. A fade is the sound's last milliseconds falling to
// silence; a stream closed before its fade was heard ends at full level
// instead. Each row ends by its signal within 150 ms. Every row runs
// several times: a stream closed a little too early cuts only some stops.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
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

namespace {

using alsa_test::OwnServer;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr int kRunsPerRow = 3;
constexpr double kExitWithinMs = 150;

struct Way {
  const char* name;
  std::vector<std::string> args;
};

const std::vector<Way>& Ways() {
  static const std::vector<Way> ways{
      {"play --loop", {"play", "--stereo", "--waveform", "sine", "--frequency", "1000", "--duration", "100", "--loop"}},
      {"play -d", {"play", "--stereo", "--waveform", "sine", "--frequency", "1000", "--duration", "10000"}},
      {"programme", {"programme", "--minutes", "1"}},
  };
  return ways;
}

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// The exit status as a shell shows it, or -1 if the process has not ended
// within `limit`; `ended` is when it was seen to end.
int WaitAtMost(pid_t pid, milliseconds limit, Clock::time_point& ended) {
  const auto deadline = Clock::now() + limit;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (Clock::now() > deadline) return -1;
    std::this_thread::sleep_for(milliseconds(1));
  }
  ended = Clock::now();
  return WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -2;
}

class TonegenStopTest : public testing::TestWithParam<OwnServer::Kind> {};

TEST_P(TonegenStopTest, EverySignalStopIsHeardAsAFadeBeforeTheToolEnds) {
  const rlimit noCore{0, 0};
  setrlimit(RLIMIT_CORE, &noCore);  // SIGQUIT's default action: no core files from the rows
  OwnServer server(GetParam());
  const alsa_test::Sink sink = alsa_test::kStereo48k;
  const std::string err = server.Folder() + "/stop.err";
  int failedRows = 0;
  std::vector<double> toExit;
  std::vector<double> toFade;
  for (const Way& way : Ways()) {
    for (const int signal : kSignals) {
      for (int run = 0; run < kRunsPerRow; ++run) {
        const std::string row = std::string(way.name) + " SIG" + sigabbrev_np(signal) + " #" + std::to_string(run + 1);
        SCOPED_TRACE(row);
        alsa_test::Recorder recorder(server.Address(), sink);
        std::vector<std::string> argv{TONEGEN_PATH};
        argv.insert(argv.end(), way.args.begin(), way.args.end());
        const pid_t pid = alsa_test::Spawn(argv, "/dev/null", err, server.ClientEnvironment());
        ASSERT_TRUE(recorder.WaitForSound(milliseconds(10000))) << "no sound in 10 s";
        std::this_thread::sleep_for(milliseconds(300));
        const auto signalled = Clock::now();
        kill(pid, signal);
        Clock::time_point ended;
        const int status = WaitAtMost(pid, milliseconds(3000), ended);
        if (status == -1) kill(pid, SIGKILL), waitpid(pid, nullptr, 0);
        const std::vector<int16_t> rec = recorder.Finish(200);
        const std::string fade = alsa_test::EndsInAFade(rec, sink.rate, sink.channels);
        const double exitMs = std::chrono::duration<double, std::milli>(ended - signalled).count();
        const size_t end = alsa_test::EndOfSound(rec);
        const double fadeMs =
            end > 0 ? std::chrono::duration<double, std::milli>(recorder.ArrivalOf(end - 1) - signalled).count() : -1;
        std::printf("[ %s ] %-12s SIG%-4s run %d: exit %d after %.1f ms, sound ended %.1f ms after the signal: %s\n",
                    alsa_test::KindName(GetParam()), way.name, sigabbrev_np(signal), run + 1, status, exitMs, fadeMs,
                    fade.empty() ? "a fade" : fade.c_str());
        EXPECT_EQ(status, 128 + signal);
        EXPECT_EQ(fade, "");
        EXPECT_LE(exitMs, kExitWithinMs);
        if (status != 128 + signal || !fade.empty() || exitMs > kExitWithinMs) ++failedRows;
        toExit.push_back(exitMs);
        toFade.push_back(fadeMs);
      }
    }
  }
  std::sort(toExit.begin(), toExit.end());
  std::sort(toFade.begin(), toFade.end());
  std::printf("[ %s ] %d of %zu stops failed; signal to exit: median %.1f ms, largest %.1f ms; "
              "signal to the end heard: median %.1f ms, largest %.1f ms\n",
              alsa_test::KindName(GetParam()), failedRows, toExit.size(), toExit[toExit.size() / 2], toExit.back(),
              toFade[toFade.size() / 2], toFade.back());
}

INSTANTIATE_TEST_SUITE_P(Servers, TonegenStopTest,
                         testing::Values(OwnServer::Kind::kPulseAudio, OwnServer::Kind::kPipeWirePulse,
                                         OwnServer::Kind::kPipeWireAlsa),
                         [](const auto& info) { return std::string(alsa_test::KindName(info.param)); });

#ifdef ORVANTA_APP_PATH
class WindowStopTest : public testing::TestWithParam<OwnServer::Kind> {};

// The window program's run, stopped by SIGTERM or SIGINT in its first
// step: the step's tone ends in its fade, and the program within 150 ms,
// with status 0 (its normal ending).
TEST_P(WindowStopTest, ASignalDuringARunIsHeardAsAFadeBeforeTheProgramEnds) {
  OwnServer server(GetParam());
  alsa_test::XServer x;
  ASSERT_FALSE(x.Display().empty()) << "no free display";
  const alsa_test::Sink sink = alsa_test::kStereo48k;
  std::vector<std::string> env = server.ClientEnvironment();
  env.insert(env.end(), {"DISPLAY=" + x.Display(), "QT_QPA_PLATFORM=xcb", "XDG_RUNTIME_DIR=" + server.Folder(),
                         "DBUS_SESSION_BUS_ADDRESS=unix:path=" + server.Folder() + "/no-bus"});
  const std::vector<std::string> xenv{"DISPLAY=" + x.Display()};
  int failed = 0;
  std::vector<double> toExit;
  for (const int signal : {SIGTERM, SIGINT}) {
    for (int run = 0; run < kRunsPerRow; ++run) {
      SCOPED_TRACE(std::string("SIG") + sigabbrev_np(signal) + " #" + std::to_string(run + 1));
      alsa_test::Recorder recorder(server.Address(), sink);
      const pid_t pid = alsa_test::Spawn({ORVANTA_APP_PATH}, "/dev/null", server.Folder() + "/app.err", env);
      ASSERT_EQ(alsa_test::Run({"xdotool", "search", "--sync", "--onlyvisible", "--name", "^Ingyenes frekvencia gener"},
                               xenv)
                    .exitCode,
                0);
      // No window manager: the main window at its stored place, unframed;
      // its start button ("Frekvencia generálás").
      ASSERT_EQ(alsa_test::Run({"xdotool", "mousemove", "859", "186", "click", "1"}, xenv).exitCode, 0);
      ASSERT_TRUE(recorder.WaitForSound(milliseconds(10000))) << "no sound in 10 s";
      std::this_thread::sleep_for(milliseconds(500));
      const auto signalled = Clock::now();
      kill(pid, signal);
      Clock::time_point ended;
      const int status = WaitAtMost(pid, milliseconds(5000), ended);
      if (status == -1) kill(pid, SIGKILL), waitpid(pid, nullptr, 0);
      const std::vector<int16_t> rec = recorder.Finish(200);
      const std::string fade = alsa_test::EndsInAFade(rec, sink.rate, sink.channels);
      const double exitMs = std::chrono::duration<double, std::milli>(ended - signalled).count();
      std::printf("[ %s ] window run SIG%-4s run %d: exit %d after %.1f ms: %s\n", alsa_test::KindName(GetParam()),
                  sigabbrev_np(signal), run + 1, status, exitMs, fade.empty() ? "a fade" : fade.c_str());
      EXPECT_EQ(status, 0);
      EXPECT_EQ(fade, "");
      EXPECT_LE(exitMs, kExitWithinMs);
      if (status != 0 || !fade.empty() || exitMs > kExitWithinMs) ++failed;
      toExit.push_back(exitMs);
    }
  }
  std::sort(toExit.begin(), toExit.end());
  std::printf("[ %s ] window run: %d of %zu stops failed; signal to exit: median %.1f ms, largest %.1f ms\n",
              alsa_test::KindName(GetParam()), failed, toExit.size(), toExit[toExit.size() / 2], toExit.back());
}

INSTANTIATE_TEST_SUITE_P(Servers, WindowStopTest,
                         testing::Values(OwnServer::Kind::kPulseAudio, OwnServer::Kind::kPipeWirePulse,
                                         OwnServer::Kind::kPipeWireAlsa),
                         [](const auto& info) { return std::string(alsa_test::KindName(info.param)); });
#endif

}  // namespace
