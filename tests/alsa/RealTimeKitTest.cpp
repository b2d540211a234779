// The sound's real-time priority for a user the kernel refuses it to: the
// player then asks the RealtimeKit service on the system bus, once, for the
// thread that feeds the sound, after setting the RLIMIT_RTTIME the service
// insists on; a service that refuses, or no bus at all, leaves the sound
// playing as before.
//
// The player runs in a child process of the test, as the unprivileged user
// `nobody` when the test runs as root (as in CI), so that the kernel's
// refusal is the real one, on a fake sound server (FakeServer.h). The
// service is a stand-in (fake-realtimekit) on a private bus that the child
// is given as its system bus; it records each call with what the real
// service checks of the asking process.
#include <gtest/gtest.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "FakeServer.h"
#include "Process.h"
#include "TestSound.h"
#include "platform/sound/SoundPlayer.h"
#include "platform/sound/realtime/RealTime.h"

namespace {

using alsa_test::FakeServer;
using alsa_test::Ms;
using namespace std::chrono_literals;

constexpr uint32_t kRate = 48000;
constexpr int kMaxPriority = 2;         // the fake's MaxRealtimePriority, below the player's own 3
constexpr long kRunMaxMicros = 200000;  // its RTTimeUSecMax
// The child's exit codes beside 0.
constexpr int kNoUser = 10, kMayTakeItItself = 11, kLoopBroken = 12, kAskLingers = 13;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

bool WaitForText(const std::string& path, const std::string& text, std::chrono::milliseconds within) {
  const auto end = std::chrono::steady_clock::now() + within;
  while (ReadFile(path).find(text) == std::string::npos) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

// A bus that any user may use, in a folder of its own.
class PrivateBus {
 public:
  PrivateBus() {
    char pattern[] = "/tmp/orvanta-rtkit-XXXXXX";
    folder_ = mkdtemp(pattern);
    chmod(folder_.c_str(), 0755);  // the child, another user, reaches the socket
    std::ofstream(folder_ + "/bus.conf")
        << "<busconfig><listen>unix:path=" << folder_ << "/bus</listen><auth>EXTERNAL</auth>"
        << "<policy context=\"default\"><allow user=\"*\"/><allow own=\"*\"/>"
        << "<allow send_destination=\"*\"/><allow receive_sender=\"*\"/></policy></busconfig>\n";
    // It prints its address once it listens; its socket file is there before.
    daemon_ = alsa_test::Spawn(
        {"/usr/bin/dbus-daemon", "--nofork", "--print-address", "--config-file=" + folder_ + "/bus.conf"},
        folder_ + "/bus.address", folder_ + "/daemon.err");
    listening_ = WaitForText(folder_ + "/bus.address", "unix:", 10s);
  }
  ~PrivateBus() {
    if (service_ > 0) alsa_test::Terminate(service_);
    alsa_test::Terminate(daemon_);
    std::system(("rm -rf '" + folder_ + "'").c_str());
  }

  std::string Address() const { return "unix:path=" + folder_ + "/bus"; }
  std::string Log() const { return folder_ + "/service.log"; }

  // Starts the fake service with `options`; false when it never got ready
  // (or the bus never listened).
  bool StartService(const std::string& options) {
    if (!listening_) return false;
    std::vector<std::string> argv = {"/usr/bin/python3", ORVANTA_FAKE_REALTIMEKIT, "--max-priority",
                                     std::to_string(kMaxPriority), "--rttime-max", std::to_string(kRunMaxMicros)};
    if (!options.empty()) argv.push_back(options);
    service_ = alsa_test::Spawn(argv, Log(), folder_ + "/service.err", {"DBUS_SYSTEM_BUS_ADDRESS=" + Address()});
    return WaitForText(Log(), "ready", 10s);
  }

 private:
  std::string folder_;
  pid_t daemon_ = -1;
  pid_t service_ = -1;
  bool listening_ = false;
};

// Becomes `nobody` when root: the kernel then refuses real-time priority.
bool BecomeUnprivileged() {
  if (geteuid() != 0) return true;
  const passwd* user = getpwnam("nobody");
  if (user == nullptr) return false;
  return setgroups(0, nullptr) == 0 && setresgid(user->pw_gid, user->pw_gid, user->pw_gid) == 0 &&
         setresuid(user->pw_uid, user->pw_uid, user->pw_uid) == 0;
}

// The player's asks still going: its threads of that name (each ends once
// the service has answered or been given up on). Counting all threads would
// not do: a sanitizer's own may come and stay.
size_t Asks() {
  size_t count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(entry.path() / "comm");
    std::string name;
    if (std::getline(comm, name) && name == platform::sound::kAskThreadName) ++count;
  }
  return count;
}

// Waits until no ask the player started is going: every one is then in
// the service's log, which it writes before it answers.
bool AsksOver() {
  const auto end = std::chrono::steady_clock::now() + 30s;
  while (Asks() > 0) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

// The child: plays a loop on a fake server for 300 ms of its clock, tells
// the parent which thread fed it, waits for the parent's word, stops, and
// ends once every ask it made is over.
[[noreturn]] void PlayAsUser(const std::string& bus, int toParent, int fromParent) {
  if (!BecomeUnprivileged()) _exit(kNoUser);
  setenv("DBUS_SYSTEM_BUS_ADDRESS", bus.c_str(), 1);
  if (platform::sound::TryRealTimePriority()) _exit(kMayTakeItItself);
  FakeServer server;
  const alsa_test::TestSound sound = alsa_test::MakeNoiseSound(kRate, 2, 16, kRate / 10);
  bool whole = false;
  {
    platform::sound::SoundPlayer player(server.Opener(), Ms(100));
    if (player.Play(sound.Address(), true, true)) {
      server.RunUntil(Ms(300));
      const pid_t feeder = server.Writer();
      char go = 0;
      if (write(toParent, &feeder, sizeof feeder) == sizeof feeder) (void)!read(fromParent, &go, 1);
      player.Stop();
      server.RunFreely();
      const std::vector<int16_t> heard = server.Heard();
      whole = alsa_test::FirstSound(heard) == 0 &&
              alsa_test::MatchingRun(heard, 0, sound, true) >= size_t(2 * kRate * 300 / 1000);
    }
  }
  if (!AsksOver()) _exit(kAskLingers);
  _exit(whole ? 0 : kLoopBroken);
}

struct Outcome {
  int exitCode = -1;
  pid_t child = 0;
  pid_t feeder = 0;
};

// Runs the child against `bus`; once it plays, waits for `logged` in the
// service's log (when given) before letting it stop. Once the child has
// ended, the log holds every ask it made.
Outcome RunChild(const std::string& bus, const std::string& log, const std::string& logged) {
  int up[2], down[2];
  if (pipe(up) != 0 || pipe(down) != 0) return {};
  Outcome outcome;
  outcome.child = fork();
  if (outcome.child == 0) {
    close(up[0]);
    close(down[1]);
    PlayAsUser(bus, up[1], down[0]);
  }
  close(up[1]);
  close(down[0]);
  pollfd ready{up[0], POLLIN, 0};
  if (poll(&ready, 1, 10000) == 1 && read(up[0], &outcome.feeder, sizeof outcome.feeder) == sizeof outcome.feeder) {
    if (!logged.empty()) WaitForText(log, logged, 30s);
  }
  (void)!write(down[1], "", 1);
  close(down[1]);
  close(up[0]);
  int status = 0;
  waitpid(outcome.child, &status, 0);
  outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return outcome;
}

class RealTimeKitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (access("/usr/bin/dbus-daemon", X_OK) != 0) GTEST_SKIP() << "no dbus-daemon";
  }

  // Checks the child's exit and skips where the test cannot run.
  void Check(const Outcome& outcome) {
    if (outcome.exitCode == kMayTakeItItself) GTEST_SKIP() << "this user may take real-time priority itself";
    ASSERT_NE(outcome.exitCode, kNoUser) << "cannot become the user nobody";
    EXPECT_EQ(outcome.exitCode, 0) << (outcome.exitCode == kLoopBroken  ? "the loop was not heard whole"
                                       : outcome.exitCode == kAskLingers ? "an ask was still going 30 s after the stop"
                                                                         : "");
  }

  PrivateBus bus_;
};

TEST_F(RealTimeKitTest, ARefusedUserAsksTheServiceOnceForTheFeedingThread) {
  ASSERT_TRUE(bus_.StartService("")) << ReadFile(bus_.Log());
  const Outcome outcome = RunChild(bus_.Address(), bus_.Log(), "MakeThreadRealtime");
  Check(outcome);
  if (HasFatalFailure() || IsSkipped()) return;
  const std::string log = ReadFile(bus_.Log());
  const std::string expected = "MakeThreadRealtime pid=" + std::to_string(outcome.child) +
                               " thread=" + std::to_string(outcome.feeder) + " priority=" +
                               std::to_string(kMaxPriority) + " rttime=" + std::to_string(kRunMaxMicros) + "/" +
                               std::to_string(kRunMaxMicros) + " in_process=yes\n";
  EXPECT_NE(outcome.feeder, outcome.child) << "the feeding thread is not the main thread";
  EXPECT_NE(log.find(expected), std::string::npos) << "expected: " << expected << "log:\n" << log;
  EXPECT_EQ(log.find("MakeThreadRealtime"), log.rfind("MakeThreadRealtime")) << "asked more than once:\n" << log;
  EXPECT_LT(log.find("get RTTimeUSecMax"), log.find("MakeThreadRealtime")) << log;
}

// Refused, or nobody to ask: the sound plays all the same.
TEST_F(RealTimeKitTest, ARefusingServiceOrNoneLeavesTheSoundPlaying) {
  ASSERT_TRUE(bus_.StartService("--refuse")) << ReadFile(bus_.Log());
  Check(RunChild(bus_.Address(), bus_.Log(), "MakeThreadRealtime"));
  EXPECT_NE(ReadFile(bus_.Log()).find("MakeThreadRealtime"), std::string::npos) << "the service was not asked";
  Check(RunChild(bus_.Address(), "", ""));  // no service on the bus
  Check(RunChild("unix:path=/nonexistent/bus", "", ""));
}

}  // namespace
