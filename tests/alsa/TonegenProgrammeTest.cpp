// tonegen programme against the private server: the steps of a short
// programme file are heard in turn, each starting on its grid; on a
// terminal (a pseudo-terminal here) the status line is drawn in place and,
// whether q, Ctrl-C or SIGTERM ends the run, the terminal's settings and
// the device volume are given back; a device that cannot play is reported.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

#include "Process.h"
#include "PulseServer.h"
#include "Recorder.h"
#include "TestSound.h"

namespace {

using alsa_test::PulseServer;
using Clock = std::chrono::steady_clock;

// Rising zero crossings in [from, from + count): a square wave's cycles.
int Cycles(const std::vector<int16_t>& s, size_t from, size_t count) {
  int cycles = 0;
  for (size_t i = from + 1; i < from + count && i < s.size(); ++i) cycles += s[i - 1] < 0 && s[i] >= 0;
  return cycles;
}

TEST(TonegenProgrammeTest, PlaysEachStepInTurnOnItsGrid) {
  PulseServer& server = PulseServer::Get();
  server.UseSink(alsa_test::kMono96k);
  const std::string folder = server.Folder();
  {
    std::ofstream(folder + "/three.txt") << "title: three\n1000\n2000\n3000\n";
  }
  alsa_test::Recorder recorder(alsa_test::kMono96k);
  const pid_t pid = alsa_test::Spawn({TONEGEN_PATH, "programme", "--programme", folder + "/three.txt", "--minutes",
                                      "0.02", "--waveform", "square"},
                                     folder + "/programme.out", folder + "/programme.err");
  EXPECT_EQ(alsa_test::Wait(pid), 0);
  const std::vector<int16_t> rec = recorder.Finish();
  // One plain line per step, no control codes, where there is no terminal.
  std::ifstream out(folder + "/programme.out");
  const std::string lines{std::istreambuf_iterator<char>(out), std::istreambuf_iterator<char>()};
  EXPECT_EQ(lines,
            "step 1/3  1000 Hz.  square  0:01.200\nstep 2/3  2000 Hz.  square  0:01.200\n"
            "step 3/3  3000 Hz.  square  0:01.200\nEnd\n");
  // Each 10 ms of the recording holds 10, 20 or 30 cycles; where the count
  // changes, the next step began: 1.2 s and 2.4 s after the first sound.
  constexpr size_t kWindow = 960;
  const size_t first = alsa_test::FirstSound(rec);
  ASSERT_LT(first, rec.size());
  std::vector<double> boundaries;
  int step = 1;
  for (size_t at = first; at + kWindow <= rec.size() && step < 3; at += kWindow) {
    if (Cycles(rec, at, kWindow) >= 10 * step + 5) {
      boundaries.push_back(static_cast<double>(at - first) / 96.0);
      ++step;
    }
  }
  ASSERT_EQ(boundaries.size(), 2u);
  EXPECT_NEAR(boundaries[0], 1200, 50);
  EXPECT_NEAR(boundaries[1], 2400, 50);
  const size_t end = alsa_test::EndOfSound(rec);
  EXPECT_NEAR(static_cast<double>(end - first) / 96.0, 3600, 60);
}

// A programme file's fractional frequency as heard: 880.5 Hz within
// 0.01 Hz over a step that runs past its image's first loop (4 s), from
// the rising zero crossings, each placed between its two samples.
TEST(TonegenProgrammeTest, AFilesFractionalFrequencySoundsExactly) {
  PulseServer& server = PulseServer::Get();
  server.UseSink(alsa_test::kMono96k);
  const std::string folder = server.Folder();
  {
    std::ofstream(folder + "/fraction.orvanta") << "title: fraction\n880.5 0.08 sine\n";
  }
  alsa_test::Recorder recorder(alsa_test::kMono96k);
  const pid_t pid = alsa_test::Spawn({TONEGEN_PATH, "programme", "-p", folder + "/fraction.orvanta"}, "/dev/null",
                                     folder + "/fraction.err");
  EXPECT_EQ(alsa_test::Wait(pid), 0);
  const std::vector<int16_t> rec = recorder.Finish();
  const size_t first = alsa_test::FirstSound(rec), end = alsa_test::EndOfSound(rec);
  ASSERT_LT(first + 96000 * 4, end) << "less than 4 s heard";
  std::vector<double> rises;
  for (size_t i = first + 9600; i < end - 9600; ++i)
    if (rec[i - 1] < 0 && rec[i] >= 0) rises.push_back(static_cast<double>(i - 1) + -rec[i - 1] / double(rec[i] - rec[i - 1]));
  ASSERT_GT(rises.size(), 3000u);
  const double hertz = static_cast<double>(rises.size() - 1) * 96000.0 / (rises.back() - rises.front());
  EXPECT_NEAR(hertz, 880.5, 0.01);
}

// --volume is the programme's own volume, as play's: the first step is
// heard at it from its first cycle, and so is the next one.
TEST(TonegenProgrammeTest, PlaysAtItsOwnVolumeFromTheFirstStep) {
  PulseServer& server = PulseServer::Get();
  server.UseSink(alsa_test::kMono96k);
  const std::string folder = server.Folder();
  {
    std::ofstream(folder + "/two.txt") << "title: two\n1000\n2000\n";
  }
  ASSERT_EQ(alsa_test::Run({TONEGEN_PATH, "render", "-o", folder + "/full.wav", "-f", "1000", "-w", "square"}).exitCode,
            0);
  std::ifstream image(folder + "/full.wav", std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(image), std::istreambuf_iterator<char>()};
  int full = 0;
  for (size_t i = 44; i + 1 < bytes.size() - 32; i += 2)
    full = std::max(full, std::abs(int(int16_t(uint8_t(bytes[i]) | uint8_t(bytes[i + 1]) << 8))));
  ASSERT_GT(full, 20000);
  alsa_test::Recorder recorder(alsa_test::kMono96k);
  const pid_t pid = alsa_test::Spawn({TONEGEN_PATH, "programme", "-p", folder + "/two.txt", "-m", "0.01", "-w",
                                      "square", "-v", "30"},
                                     "/dev/null", folder + "/volume.err");
  EXPECT_EQ(alsa_test::Wait(pid), 0);
  const std::vector<int16_t> rec = recorder.Finish();
  const size_t first = alsa_test::FirstSound(rec);
  ASSERT_LT(first, rec.size());
  const auto peak = [&](size_t from, size_t count) {
    int loudest = 0;
    for (size_t i = from; i < from + count && i < rec.size(); ++i) loudest = std::max(loudest, std::abs(int(rec[i])));
    return loudest;
  };
  EXPECT_NEAR(peak(first, 960), 0.3 * full, 0.02 * full) << "the first 10 ms";
  EXPECT_NEAR(peak(first, rec.size()), 0.3 * full, 0.02 * full) << "the whole run";
}

// Its lines read by a reader that goes away after the first: the run ends
// by SIGPIPE, quietly, as a filter's does, the sound stopped.
TEST(TonegenProgrammeTest, AReaderGoneEndsTheRunQuietlyBySigpipe) {
  PulseServer& server = PulseServer::Get();
  server.UseSink(alsa_test::kMono96k);
  const std::string folder = server.Folder();
  {
    std::ofstream(folder + "/three.txt") << "title: three\n1000\n2000\n3000\n";
  }
  int out = -1;
  const pid_t pid = alsa_test::SpawnPiped({TONEGEN_PATH, "programme", "-p", folder + "/three.txt", "-m", "0.01"}, &out,
                                          folder + "/pipe.err");
  ASSERT_GT(pid, 0);
  std::string first;
  for (char c = 0; c != '\n' && read(out, &c, 1) == 1;) first += c;
  EXPECT_EQ(first, "step 1/3  1000 Hz.  sine  0:00.600\n");
  close(out);
  const auto closed = Clock::now();
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE) << status;
  EXPECT_LT(Clock::now() - closed, std::chrono::seconds(2));  // at the next step's line
  std::ifstream err(folder + "/pipe.err");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(err), std::istreambuf_iterator<char>()), "");
}

// The tool on a pseudo-terminal of its own, as in a terminal window.
struct PtyTool {
  pid_t pid = -1;
  int master = -1;
  std::string seen;  // all it wrote

  PtyTool(const std::vector<std::string>& args, const std::vector<std::pair<const char*, const char*>>& env = {}) {
    winsize size{};
    size.ws_col = 100;
    size.ws_row = 24;
    pid = forkpty(&master, nullptr, nullptr, &size);
    if (pid == 0) {
      for (const auto& [name, value] : env) setenv(name, value, 1);
      std::vector<char*> argv{const_cast<char*>(TONEGEN_PATH)};
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(TONEGEN_PATH, argv.data());
      _exit(127);
    }
  }
  ~PtyTool() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    if (master >= 0) close(master);
  }
  // Reads what it writes until `text` shows up or `limit` passes.
  bool WaitFor(const std::string& text, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    const auto deadline = Clock::now() + limit;
    while (seen.find(text) == std::string::npos && Clock::now() < deadline) {
      pollfd fd{master, POLLIN, 0};
      if (poll(&fd, 1, 50) <= 0) continue;
      char buffer[4096];
      const ssize_t n = read(master, buffer, sizeof buffer);
      if (n <= 0) break;
      seen.append(buffer, static_cast<size_t>(n));
    }
    return seen.find(text) != std::string::npos;
  }
  // The raw wait status, or -1 if it has not ended within 3 s.
  int End() {
    const auto deadline = Clock::now() + std::chrono::seconds(3);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
      if (Clock::now() > deadline) return -1;
      WaitFor("\x01", std::chrono::milliseconds(20));  // keep the terminal drained
    }
    pid = -1;
    return status;
  }
};

std::string Settings(int fd) {
  termios t{};
  tcgetattr(fd, &t);
  return std::string(reinterpret_cast<const char*>(&t), sizeof t);
}

struct Stop {
  const char* name;
  const char* keys;  // written to the terminal, or nothing for SIGTERM
  int signal;        // that ends the tool, 0 when it exits
  int exitCode;
};

void PrintTo(const Stop& stop, std::ostream* out) { *out << stop.name; }

class TonegenProgrammeStopTest : public testing::TestWithParam<Stop> {};

TEST_P(TonegenProgrammeStopTest, GivesTheTerminalAndTheVolumeBack) {
  PulseServer& server = PulseServer::Get();
  server.UseSink(alsa_test::kStereo96k);
  ASSERT_EQ(alsa_test::Run({"pactl", "set-sink-volume", "s96", "30000", "20000"}).exitCode, 0);
  const std::string before = "front-left=30000 front-right=20000";
  PtyTool tool({"programme", "--minutes", "0.05", "--from", "18"});
  ASSERT_GT(tool.pid, 0);
  ASSERT_TRUE(tool.WaitFor("step 18/20  304,4 Hz.  [")) << tool.seen;
  const std::string slave = ptsname(tool.master);
  const int fd = open(slave.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(fd, 0);
  const std::string playing = Settings(fd);
  // A key moves on at once, not echoed.
  ASSERT_EQ(write(tool.master, "n", 1), 1);
  ASSERT_TRUE(tool.WaitFor("\rstep 19/20  155 Hz.  [", std::chrono::seconds(1))) << tool.seen;
  EXPECT_EQ(tool.seen.find("n\r"), std::string::npos) << "the key was echoed";
  if (*GetParam().keys != 0)
    ASSERT_EQ(write(tool.master, GetParam().keys, 1), 1);
  else
    kill(tool.pid, SIGTERM);
  const int status = tool.End();
  ASSERT_NE(status, -1) << "still running";
  if (GetParam().signal != 0) {
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == GetParam().signal) << status;
  } else {
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == GetParam().exitCode) << status;
  }
  // Canonical input and echo again, as a shell expects them.
  termios after{};
  tcgetattr(fd, &after);
  EXPECT_TRUE((after.c_lflag & ICANON) && (after.c_lflag & ECHO));
  EXPECT_NE(Settings(fd), playing);
  close(fd);
  EXPECT_EQ(server.SinkVolume(alsa_test::kStereo96k), before);
}

INSTANTIATE_TEST_SUITE_P(Stops, TonegenProgrammeStopTest,
                         testing::Values(Stop{"Q", "q", 0, 0}, Stop{"CtrlC", "\x03", SIGINT, 0},
                                         Stop{"Sigterm", "", SIGTERM, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TonegenProgrammeTest, ADeviceThatCannotPlayIsReported) {
  PulseServer::Get();
  const std::string refused = "unix:" + PulseServer::Get().Folder() + "/no-such-socket";
  PtyTool tool({"programme", "--minutes", "0.05"}, {{"PULSE_SERVER", refused.c_str()}});
  const int status = tool.End();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  tool.WaitFor("\n", std::chrono::milliseconds(200));
  EXPECT_NE(tool.seen.find("tonegen: no sound server answers: Connection refused; cannot open sound device 'default': Connection refused"), std::string::npos)
      << tool.seen;  // the sound system's own words
}

// The desktop kept awake while the programme plays, through whichever of
// the portal and the screen saver answers, and given back at the end: the
// tool on a private session bus with the recording stand-in for both.
struct Hold {
  const char* name;
  const char* services;
  std::vector<std::string> calls;  // each call's start
};

void PrintTo(const Hold& hold, std::ostream* out) { *out << hold.name; }

class TonegenProgrammeSleepTest : public testing::TestWithParam<Hold> {};

TEST_P(TonegenProgrammeSleepTest, HoldsTheDesktopAwakeWhilePlaying) {
  if (access("/usr/bin/dbus-run-session", X_OK) != 0) GTEST_SKIP() << "no dbus-run-session";
  PulseServer& server = PulseServer::Get();
  server.UseSink(alsa_test::kMono96k);
  const std::string log = server.Folder() + "/bus.log";
  const std::string script = std::string("/usr/bin/python3 " ORVANTA_BUS_SERVICE " ") + GetParam().services + " > " +
                             log + " & until grep -q ready " + log + "; do sleep 0.05; done; " TONEGEN_PATH
                             " programme --minutes 0.01 --from 20 > /dev/null; status=$?; sleep 0.2; kill $!; "
                             "exit $status";
  EXPECT_EQ(alsa_test::Run({"/usr/bin/dbus-run-session", "--", "/bin/sh", "-c", script}).exitCode, 0);
  std::ifstream in(log);
  std::vector<std::string> calls;
  for (std::string line; std::getline(in, line);)
    if (line != "ready" && !line.starts_with("lost")) calls.push_back(line);
  ASSERT_EQ(calls.size(), GetParam().calls.size());
  for (size_t i = 0; i < calls.size(); ++i) EXPECT_TRUE(calls[i].starts_with(GetParam().calls[i])) << calls[i];
}

INSTANTIATE_TEST_SUITE_P(
    Services, TonegenProgrammeSleepTest,
    testing::Values(Hold{"Portal", "--portal",
                         {"portal Inhibit window='' flags=12 reason='playing a programme of tones: Orvanta built-in "
                          "programme' -> ",
                          "portal Close "}},
                    Hold{"ScreenSaver", "--portal-refuses --screensaver",
                         {"portal Inhibit refused", "screensaver Inhibit application='tonegen'",
                          "screensaver UnInhibit "}},
                    Hold{"Neither", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
