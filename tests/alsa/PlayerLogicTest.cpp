// The sound player's logic against a fake sound server with a manual clock
// (FakeServer.h): loops and their stop, the fade and the next sound after
// it, the stream kept open between sounds, a synchronous play that returns
// once its sound has been heard, on servers that start late, stall, keep a
// few frames on their books or lose a stream to an underrun, a server that
// dies, and the program's volume; ALSA's streams and a sound server's (which
// overwrites what it has not read and reports its drain). No real server,
// so every run is the same; the ThreadSanitizer pass runs these too.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "FakeServer.h"
#include "TestSound.h"
#include "platform/sound/SoundPlayer.h"
#include "platform/sound/FadeOut.h"
#include "platform/sound/Volume.h"
#include "platform/sound/WaveImage.h"

namespace {

using alsa_test::FakeServer;
using alsa_test::FirstSound;
using alsa_test::MatchingRun;
using alsa_test::Ms;
using alsa_test::TestSound;
using alsa_test::Us;
using platform::sound::SoundPlayer;
using Samples = std::vector<int16_t>;

constexpr uint32_t kRate = 48000;
constexpr Ms kLinger{500};
// What a stop leaves queued before its fade.
constexpr int kMarginMs = 10;

// The player under test. When it goes, the clock is let run first, so
// that it can end its sound.
class TestPlayer : public SoundPlayer {
 public:
  TestPlayer(FakeServer& server, Ms linger) : SoundPlayer(server.Opener(), linger), server_(server) {}
  ~TestPlayer() { server_.RunFreely(); }

 private:
  FakeServer& server_;
};

TestSound Noise(int ms, uint32_t seed = 1, int bits = 16, int channels = 2) {
  return alsa_test::MakeNoiseSound(kRate, channels, bits, kRate * ms / 1000, seed);
}

Samples ToSamples(const std::vector<uint8_t>& bytes, int bits) {
  Samples out;
  for (size_t i = 0; i < bytes.size(); i += size_t(bits / 8)) {
    out.push_back(bits == 16 ? int16_t(bytes[i] | bytes[i + 1] << 8) : int16_t((int{bytes[i]} - 128) * 256));
  }
  return out;
}

// What is heard of the fade that continues `sound` from frame `from`, at
// `volume`.
Samples Fade(const TestSound& sound, size_t from, bool loop, uint32_t volume = platform::sound::kFullVolume) {
  const auto wave = platform::sound::ParseWaveImage(sound.image.data());
  std::vector<uint8_t> bytes = platform::sound::MakeFadeOut(*wave, from, loop, platform::sound::FadeOutFrames(*wave));
  platform::sound::ApplyVolume(bytes.data(), bytes.size() / wave->frameBytes, *wave, volume);
  return ToSamples(bytes, wave->bitsPerSample);
}

// `expected` at `at` in `heard`, exactly.
testing::AssertionResult HeardAt(const Samples& heard, size_t at, const Samples& expected, const char* what) {
  if (at + expected.size() > heard.size()) return testing::AssertionFailure() << what << " is cut short";
  for (size_t i = 0; i < expected.size(); ++i) {
    if (heard[at + i] != expected[i]) {
      return testing::AssertionFailure() << what << " differs at sample " << i << ": " << heard[at + i]
                                         << " instead of " << expected[i];
    }
  }
  return testing::AssertionSuccess();
}

bool SilentFrom(const Samples& heard, size_t at) {
  return std::all_of(heard.begin() + long(std::min(at, heard.size())), heard.end(), [](int16_t s) { return s == 0; });
}

// A stop with the queue full (a loop, or a single sound written whole and
// still playing): the stream takes back what it has not played, so the
// fade starts right after the position heard at the stop (plus a margin),
// not after the queue. A stream that cannot take frames back drops them
// all: the sound ends where it was heard at the stop, with no fade. Before
// the stop, the sound is heard from its first frame without a gap; after
// the fade, silence.
TEST(PlayerLogicTest, AStopWithAFullQueueEndsTheSoundAtThePositionHeard) {
  struct Case {
    const char* name;
    int soundMs;
    bool loop;
    bool rewinds;
    bool drains = false;
  };
  for (const Case c : {Case{"loop", 100, true, true}, Case{"single sound queued whole", 300, false, true},
                       Case{"loop, a stream that can only drop", 100, true, false},
                       Case{"single sound, a stream that can only drop", 300, false, false},
                       Case{"loop, a server's stream", 100, true, true, true},
                       Case{"single sound, a server's stream", 300, false, true, true}}) {
    SCOPED_TRACE(c.name);
    FakeServer server({.rewinds = c.rewinds, .drains = c.drains});
    TestPlayer player(server, kLinger);
    const TestSound sound = Noise(c.soundMs);
    ASSERT_TRUE(player.Play(sound.Address(), true, c.loop));
    const Ms stop = c.loop ? Ms(250) : Ms(150);
    server.RunUntil(stop);
    player.Stop();
    server.RunUntil(Ms(800));
    const Samples heard = server.Heard();
    ASSERT_EQ(FirstSound(heard), 0u);
    const size_t run = MatchingRun(heard, 0, sound, c.loop);
    const int margin = c.rewinds ? kMarginMs : 0;
    EXPECT_GE(run, size_t(2 * kRate * stop.count() / 1000)) << "the sound before the stop";
    EXPECT_LE(run, size_t(2 * kRate * (stop.count() + margin + 1) / 1000)) << "the sound went on";
    const Samples fade = c.rewinds ? Fade(sound, run / 2 % sound.frames, c.loop) : Samples{};
    EXPECT_TRUE(HeardAt(heard, run, fade, "the fade"));
    EXPECT_TRUE(SilentFrom(heard, run + fade.size()));
    EXPECT_LE(server.LastSoundHeardAt(), stop + Ms(margin + 5 + 1));
    EXPECT_EQ(player.LastError(), "");
  }
}

// The feeding thread held up again and again, for up to 300 ms at a time
// (a busy machine): the queue rides it out and the loop is heard without
// a gap until it is stopped.
TEST(PlayerLogicTest, AFeederHeldUpFor300MillisecondsNeverLetsTheLoopRunDry) {
  FakeServer server;
  for (const int at : {50, 400, 720, 1100}) server.HoldUpFeederAt(Ms(at), Ms(300));
  TestPlayer player(server, kLinger);
  const TestSound sound = Noise(100);
  ASSERT_TRUE(player.Play(sound.Address(), true, true));
  server.RunUntil(Ms(1600));
  player.Stop();
  server.RunUntil(Ms(2000));
  const Samples heard = server.Heard();
  ASSERT_EQ(FirstSound(heard), 0u);
  EXPECT_GE(MatchingRun(heard, 0, sound, true), size_t(2 * kRate * 1600 / 1000)) << "a gap in the loop";
}

// The programme's step: a loop stopped and the next sound started at once.
// In the same format the next one takes the stream over and follows the
// fade (after at most 10 ms of silence), or the cut where the stream can
// only drop its queue; in another format it opens a stream of its own once
// the fade has been heard. Whole, once, nothing overlaps.
TEST(PlayerLogicTest, AfterAStopTheFadeIsHeardThenTheNextSoundWhole) {
  struct Case {
    int nextBits;
    bool rewinds;
    bool drains;
  };
  for (const auto& [nextBits, rewinds, drains] :
       {Case{16, true, false}, Case{8, true, false}, Case{16, false, false}, Case{16, true, true}}) {
    SCOPED_TRACE(testing::Message() << "next sound " << nextBits << "-bit" << (rewinds ? "" : ", drop only")
                                    << (drains ? ", a server's stream" : ""));
    FakeServer server({.rewinds = rewinds, .drains = drains});
    TestPlayer player(server, kLinger);
    const TestSound first = Noise(100, 1);
    const TestSound next = Noise(60, 2, nextBits);
    player.Play(first.Address(), true, true);
    server.RunUntil(Ms(250));
    player.Stop();
    // Another format waits for the fade to be heard: the clock must run.
    if (nextBits != 16) server.LetRunUntil(Ms(600));
    ASSERT_TRUE(player.Play(next.Address(), true, false));
    server.RunUntil(Ms(600));
    const Samples heard = server.Heard();
    const size_t run = MatchingRun(heard, 0, first, true);
    const Samples fade = rewinds ? Fade(first, run / 2 % first.frames, true) : Samples{};
    ASSERT_TRUE(HeardAt(heard, run, fade, "the fade"));
    const size_t afterFade = run + fade.size();
    const size_t start = afterFade + FirstSound(Samples(heard.begin() + long(afterFade), heard.end()));
    if (nextBits == 16) {
      EXPECT_LE(start - afterFade, size_t(2 * kRate * 10 / 1000)) << "a gap before the next sound";
    }
    EXPECT_TRUE(HeardAt(heard, start, next.recorded, "the next sound"));
    EXPECT_TRUE(SilentFrom(heard, start + next.recorded.size()));
    EXPECT_EQ(server.Opens(), nextBits == 16 ? 1 : 2);
  }
}

// What a process does before it ends (StopAndWait): the sound stops, and
// the call returns once its fade has been heard, the server's own latency
// included (a server that cannot take back what its sink holds plays that
// first), and soon after: so the stream may close with the process. On
// both kinds of stream that take frames back, with and without a latency
// (one that can only drop its queue cuts the sound off: nothing follows).
TEST(PlayerLogicTest, StopAndWaitReturnsOnceTheFadeHasBeenHeard) {
  struct Case {
    bool rewinds;
    bool drains;
    long latencyMs;
  };
  for (const auto& [rewinds, drains, latencyMs] :
       {Case{true, false, 0}, Case{true, false, 30}, Case{true, true, 0}, Case{true, true, 30}}) {
    SCOPED_TRACE(testing::Message() << (drains ? "a server's stream" : rewinds ? "takes back" : "drop only")
                                    << ", latency " << latencyMs << " ms");
    // A server's drain report comes late, at its next period.
    FakeServer server({.latencyFrames = kRate * latencyMs / 1000, .rewinds = rewinds, .drains = drains,
                       .drainReportedAfter = drains ? Ms(200) : Ms(0)});
    TestPlayer player(server, kLinger);
    const TestSound loop = Noise(100, 1);
    player.Play(loop.Address(), true, true);
    server.RunUntil(Ms(250));
    std::atomic<bool> done{false};
    std::thread stopping([&] {
      player.StopAndWait();
      done = true;
    });
    // The clock on, a millisecond at a time, until the call has returned.
    Us returned{0};
    for (Us t = Ms(251); t <= Ms(1000) && !done; t += Ms(1)) {
      server.RunUntil(t);
      std::this_thread::sleep_for(Ms(2));  // the player's thread runs on while the clock stands
      if (done) returned = t;
    }
    server.RunFreely();
    stopping.join();
    ASSERT_GT(returned, Us(0)) << "no return within 750 ms";
    const auto heard = server.LastSoundHeardAt();
    EXPECT_GE(returned, heard) << "returned before the fade was heard";
    EXPECT_LE(returned - heard, Ms(20)) << "returned long after the fade was heard";
    EXPECT_LE(heard, Ms(250) + Ms(kMarginMs + 5 + latencyMs + 5)) << "the fade came late";
  }
}

// A next sound that comes a while after the stop (a busy machine builds
// the next step late) still takes the running stream over: it takes back
// the closing silence queued and is heard right after it comes, not after
// the silence, nor after the stream has started afresh.
TEST(PlayerLogicTest, ANextSoundThatComesLateFollowsAsSoonAsItComes) {
  FakeServer server;
  TestPlayer player(server, kLinger);
  const TestSound first = Noise(100, 1);
  const TestSound next = Noise(60, 2);
  player.Play(first.Address(), true, true);
  server.RunUntil(Ms(250));
  player.Stop();
  server.RunUntil(Ms(320));
  ASSERT_TRUE(player.Play(next.Address(), true, false));
  server.RunUntil(Ms(700));
  const Samples heard = server.Heard();
  const size_t run = MatchingRun(heard, 0, first, true);
  const size_t afterFade = run + Fade(first, run / 2 % first.frames, true).size();
  const size_t start = afterFade + FirstSound(Samples(heard.begin() + long(afterFade), heard.end()));
  EXPECT_LE(start, size_t(2 * kRate * (320 + 5 + 1) / 1000)) << "the next sound came late";
  EXPECT_TRUE(HeardAt(heard, start, next.recorded, "the next sound"));
  EXPECT_EQ(server.Opens(), 1);
}

// The stream stays open a while after a sound, for the next one, then
// closes.
TEST(PlayerLogicTest, TheStreamLingersForTheNextSoundThenCloses) {
  for (const bool drains : {false, true}) {
    SCOPED_TRACE(drains ? "a server's stream" : "an ALSA stream");
    FakeServer server({.drains = drains});
    TestPlayer player(server, kLinger);
    const TestSound sound = Noise(50);
    player.Play(sound.Address(), true, false);
    server.RunUntil(Ms(300));
    player.Play(sound.Address(), true, false);
    server.RunUntil(Ms(500));
    EXPECT_EQ(server.Opens(), 1);
    EXPECT_EQ(server.Closes(), 0);
    server.RunUntil(Ms(1200));
    EXPECT_EQ(server.Closes(), 1);
    player.Play(sound.Address(), true, false);
    EXPECT_EQ(server.Opens(), 2);
    server.RunUntil(Ms(1400));
    const Samples heard = server.Heard();
    EXPECT_EQ(MatchingRun(heard, FirstSound(heard), sound, false), sound.recorded.size());
  }
}

struct ServerCase {
  const char* name;
  FakeServer::Options options;
  Us stallUntil;  // the server takes nothing until then
};
void PrintTo(const ServerCase& c, std::ostream* out) { *out << c.name; }

class SyncPlayTest : public testing::TestWithParam<ServerCase> {};

// A synchronous play returns once its last frame has been heard, never
// before, and within 100 ms of it: on a plain server, one with latency of
// its own, one that keeps frames on its books, one that starts 2 s late
// (waited out), one that stalls for 3 s in the middle.
TEST_P(SyncPlayTest, ReturnsOnceTheLastFrameHasBeenHeard) {
  FakeServer server(GetParam().options);
  if (GetParam().stallUntil > Us(0)) {
    const Us from = GetParam().stallUntil > Ms(2500) ? Us(Ms(100)) : Us(0);
    server.StallBetween(from, GetParam().stallUntil);
  }
  TestPlayer player(server, Ms(0));  // nothing after the return moves the clock
  const TestSound sound = Noise(300);
  server.RunFreely();
  EXPECT_TRUE(player.Play(sound.Address(), false, false));
  const Us returned = server.Now();
  const Samples heard = server.Heard();
  EXPECT_EQ(MatchingRun(heard, FirstSound(heard), sound, false), sound.recorded.size());
  const Us lastHeard = server.LastSoundHeardAt();
  EXPECT_GE(lastHeard, Ms(300) + GetParam().stallUntil - Ms(100));
  EXPECT_GE(returned, lastHeard);
  EXPECT_LE(returned, lastHeard + Ms(100));
}

INSTANTIATE_TEST_SUITE_P(
    Servers, SyncPlayTest,
    testing::Values(ServerCase{"Plain", {}, Us(0)},
                    ServerCase{"LatencyOf20Ms", {.latencyFrames = kRate / 50}, Us(0)},
                    ServerCase{"QueueNeverReportedEmpty", {.stuckQueueFrames = kRate / 100 + 48}, Us(0)},
                    ServerCase{"StartsTwoSecondsLate", {}, Us(Ms(2000))},
                    ServerCase{"StallsThreeSeconds", {}, Us(Ms(3100))},
                    ServerCase{"ReportsItsDrain", {.drains = true}, Us(0)},
                    ServerCase{"ReportsItsDrainWithLatencyOf20Ms", {.latencyFrames = kRate / 50, .drains = true},
                               Us(0)},
                    ServerCase{"ReportsItsDrainStallingThreeSeconds", {.drains = true}, Us(Ms(3100))}),
    [](const auto& info) { return std::string(info.param.name); });

// Ctrl-C during a synchronous play on a server that has stalled for good:
// a stop from another thread ends it within the patience of a stop.
TEST(PlayerLogicTest, AStopEndsASynchronousPlayOnAStalledServer) {
  FakeServer server;
  server.StallBetween(Us(0), Us(Ms(3600 * 1000)));
  TestPlayer player(server, kLinger);
  const TestSound sound = Noise(300);
  std::atomic<bool> returned{false};
  std::thread playing([&] {
    player.Play(sound.Address(), false, false);
    returned = true;
  });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (server.Opens() == 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(Ms(1));
  EXPECT_EQ(server.Opens(), 1) << "the player never opened the stream";
  server.RunUntil(Ms(1000));
  EXPECT_FALSE(returned);
  player.Stop();
  server.RunUntil(Ms(1400));
  playing.join();
  EXPECT_TRUE(returned);
}

// An underrun (the machine too busy to feed the sound) costs what was
// queued, and the sound goes on from where it was, in order.
TEST(PlayerLogicTest, AfterAnUnderrunTheSoundGoesOnInOrder) {
  FakeServer server;
  server.UnderrunAt(Us(Ms(150)));
  TestPlayer player(server, kLinger);
  const TestSound sound = Noise(1000);  // longer than the queue: still written at the underrun
  player.Play(sound.Address(), true, false);
  server.RunUntil(Ms(1800));
  EXPECT_EQ(server.Underruns(), 1);
  const Samples heard = server.Heard();
  const size_t before = MatchingRun(heard, 0, sound, false);
  ASSERT_LT(before, sound.recorded.size());
  const alsa_test::Difference after = alsa_test::DifferenceAt(heard, before, sound, before);
  ASSERT_TRUE(after.resumesAt.has_value()) << after.Describe();
  EXPECT_GT(*after.resumesAt, before);
  const size_t queue = size_t(2 * kRate * FakeServer::Options{}.bufferTime.count() / 1000000);
  EXPECT_LE(*after.resumesAt - before, queue) << "more than the queue was lost";
  TestSound rest = sound;
  rest.recorded.erase(rest.recorded.begin(), rest.recorded.begin() + long(*after.resumesAt));
  EXPECT_EQ(MatchingRun(heard, before + after.silence, rest, false), rest.recorded.size());
  EXPECT_EQ(player.LastError(), "");
}

// A server that dies ends a loop at once and says why; while it is gone a
// sound cannot start (and says why); once it is back, the next is heard.
TEST(PlayerLogicTest, AServerThatDiesEndsTheLoopAndTheNextSoundPlaysOnceItIsBack) {
  for (const bool drains : {false, true}) {
    SCOPED_TRACE(drains ? "a server's stream" : "an ALSA stream");
    FakeServer server({.drains = drains});
    server.DieAt(Us(Ms(300)));
    TestPlayer player(server, kLinger);
    const TestSound sound = Noise(100);
    player.Play(sound.Address(), true, true);
    server.RunUntil(Ms(305));
    EXPECT_EQ(player.LastError(), "sound device 'fake' failed: Input/output error");
    player.Stop();
    EXPECT_FALSE(player.Play(sound.Address(), true, true));
    EXPECT_EQ(player.LastError(), "cannot open sound device 'fake': Connection refused");
    server.Revive();
    const size_t before = server.Heard().size();
    ASSERT_TRUE(player.Play(sound.Address(), true, false));
    EXPECT_EQ(player.LastError(), "");
    server.RunUntil(Ms(700));
    const Samples heard = server.Heard();
    const Samples after(heard.begin() + long(before), heard.end());
    EXPECT_EQ(MatchingRun(after, FirstSound(after), sound, false), sound.recorded.size());
  }
}

// The program's volume scales what is heard, channel by channel, and a
// change reaches a playing loop; full volume leaves the samples exactly.
TEST(PlayerLogicTest, TheProgramsVolumeScalesTheSamplesItPlays) {
  struct Case {
    int bits, channels;
    uint32_t volume;
  };
  for (const Case c : {Case{16, 2, 0x4000C000}, Case{8, 2, 0x00008000}, Case{16, 1, 0xFFFF8000},
                       Case{16, 2, 0xFFFFFFFF}}) {
    SCOPED_TRACE(testing::Message() << c.bits << "-bit, " << c.channels << " channels, volume " << std::hex
                                    << c.volume);
    FakeServer server;
    TestPlayer player(server, kLinger);
    const TestSound sound = Noise(100, 3, c.bits, c.channels);
    player.SetVolume(c.volume);
    player.Play(sound.Address(), true, false);
    server.RunUntil(Ms(300));
    const auto wave = platform::sound::ParseWaveImage(sound.image.data());
    std::vector<uint8_t> scaled(wave->samples, wave->samples + wave->Bytes());
    platform::sound::ApplyVolume(scaled.data(), wave->frames, *wave, c.volume);
    EXPECT_TRUE(HeardAt(server.Heard(), 0, ToSamples(scaled, c.bits), "the sound"));
  }
}

TEST(PlayerLogicTest, AVolumeChangeReachesAPlayingLoop) {
  FakeServer server;
  TestPlayer player(server, kLinger);
  const TestSound sound = Noise(100);
  player.Play(sound.Address(), true, true);
  server.RunUntil(Ms(200));
  player.SetVolume(0);
  server.RunUntil(Ms(300));
  const Samples heard = server.Heard();
  const size_t run = MatchingRun(heard, 0, sound, true);
  EXPECT_GE(run, sound.recorded.size());
  EXPECT_TRUE(SilentFrom(heard, run)) << "heard at full volume up to sample " << run << ", then silence";
  player.Stop();
}

}  // namespace
