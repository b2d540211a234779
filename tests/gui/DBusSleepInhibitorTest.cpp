// The desktop's idle inhibition over a private session bus (the test runs
// under dbus-run-session), against a recording service that plays the
// portal, the screen saver, both or neither.
#include "gui/DBusSleepInhibitor.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QElapsedTimer>
#include <QProcess>
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace {

constexpr const char* kReason = "Frekvenciaprogram lejátszása";

class RecordingService {
 public:
  explicit RecordingService(const QStringList& args) {
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start("/usr/bin/python3", QStringList{ORVANTA_BUS_SERVICE} + args);
    ready_ = process_.waitForStarted() && Lines(1) == std::vector<std::string>{"ready"};
    lines_.clear();
  }
  ~RecordingService() {
    process_.terminate();
    process_.waitForFinished();
  }
  bool Ready() const { return ready_; }

  // The calls logged so far, once there are `count` of them (the event loop
  // runs meanwhile, for the replies), or after 5 s.
  std::vector<std::string> Calls(size_t count) { return Lines(count); }

 private:
  std::vector<std::string> Lines(size_t count) {
    QElapsedTimer waited;
    waited.start();
    while (lines_.size() < count && waited.elapsed() < 5000) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
      process_.waitForReadyRead(10);
      pending_ += process_.readAllStandardOutput().toStdString();
      for (size_t end; (end = pending_.find('\n')) != std::string::npos; pending_.erase(0, end + 1))
        lines_.push_back(pending_.substr(0, end));
    }
    return lines_;
  }

  QProcess process_;
  bool ready_ = false;
  std::string pending_;
  std::vector<std::string> lines_;
};

// Runs the event loop for a while, for replies that nobody logs.
void Settle(int ms) {
  QElapsedTimer waited;
  waited.start();
  while (waited.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

const std::regex kPortalInhibit(
    "portal Inhibit window='' flags=12 reason='Frekvenciaprogram lejátszása' -> (/org/freedesktop/portal/desktop/request/\\S+)");

TEST(DBusSleepInhibitorTest, ThePortalHoldsSuspendAndIdleUntilTheRequestIsClosed) {
  RecordingService service({"--portal", "--screensaver"});
  ASSERT_TRUE(service.Ready());
  DBusSleepInhibitor inhibitor("Sonavell");
  inhibitor.Inhibit(kReason);
  const auto asked = service.Calls(1);
  std::smatch handle;
  ASSERT_EQ(asked.size(), 1u);
  ASSERT_TRUE(std::regex_match(asked[0], handle, kPortalInhibit)) << asked[0];
  inhibitor.Inhibit(kReason);  // already held: not asked twice
  inhibitor.Release();
  EXPECT_EQ(service.Calls(2), (std::vector<std::string>{asked[0], "portal Close " + handle[1].str()}));
}

TEST(DBusSleepInhibitorTest, WithoutAPortalThatInhibitsTheScreenSaverHoldsIt) {
  struct Row {
    const char* name;
    QStringList services;
    std::vector<std::string> calls;
  };
  const std::string screenSaver = "screensaver Inhibit application='Sonavell' reason='Frekvenciaprogram lejátszása' -> 1";
  const Row rows[] = {
      {"no portal", {"--screensaver"}, {screenSaver, "screensaver UnInhibit 1"}},
      {"a portal that refuses", {"--portal-refuses", "--screensaver"},
       {"portal Inhibit refused", screenSaver, "screensaver UnInhibit 1"}},
  };
  for (const Row& row : rows) {
    RecordingService service(row.services);
    ASSERT_TRUE(service.Ready()) << row.name;
    DBusSleepInhibitor inhibitor("Sonavell");
    inhibitor.Inhibit(kReason);
    service.Calls(row.calls.size() - 1);
    inhibitor.Release();
    EXPECT_EQ(service.Calls(row.calls.size()), row.calls) << row.name;
  }
}

TEST(DBusSleepInhibitorTest, AnAnswerThatComesAfterTheReleaseIsGivenBackAtOnce) {
  RecordingService service({"--portal"});
  ASSERT_TRUE(service.Ready());
  {
    DBusSleepInhibitor inhibitor("Sonavell");
    inhibitor.Inhibit(kReason);
    inhibitor.Release();  // before the portal has answered
    const auto calls = service.Calls(2);
    std::smatch handle;
    ASSERT_EQ(calls.size(), 2u);
    ASSERT_TRUE(std::regex_match(calls[0], handle, kPortalInhibit)) << calls[0];
    EXPECT_EQ(calls[1], "portal Close " + handle[1].str());
    // A new run asks again.
    inhibitor.Inhibit(kReason);
    EXPECT_EQ(service.Calls(3).size(), 3u);
    Settle(200);  // for the answer
  }
  // Destroyed while holding: given back.
  EXPECT_EQ(service.Calls(4).back().rfind("portal Close ", 0), 0u);
}

TEST(DBusSleepInhibitorTest, NobodyToAskIsNoError) {
  RecordingService nobody({});
  ASSERT_TRUE(nobody.Ready());
  DBusSleepInhibitor inhibitor("Sonavell");
  inhibitor.Inhibit(kReason);
  Settle(300);
  inhibitor.Release();
  EXPECT_TRUE(nobody.Calls(0).empty());
}

// Run with no session bus at all: the program carries on, and no bus is
// found or made up for it.
TEST(NoSessionBusTest, TheProgramCarriesOnSilently) {
  DBusSleepInhibitor inhibitor("Sonavell");
  inhibitor.Inhibit(kReason);
  Settle(100);
  inhibitor.Release();
  inhibitor.Inhibit(kReason);
  EXPECT_FALSE(QDBusConnection::sessionBus().isConnected()) << "a session bus was found or started";
}

}  // namespace
