// The sound player against the private server: what reaches the sink's
// monitor must be the image's samples, bit for bit.
//
// A recording is only as good as the machine's timing: when the machine is
// too busy to feed the sound in time, the player recovers from an underrun
// and the sound has a gap. Such an attempt (and only such a one: the
// player's underrun count says so) is tried again, at most five times.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "PulseServer.h"
#include "Recorder.h"
#include "TestSound.h"
#include "platform/alsa/AlsaMultimedia.h"
#include "platform/alsa/Diagnostics.h"

namespace {

using alsa_test::EndOfSound;
using alsa_test::FirstSound;
using alsa_test::MatchingRun;
using alsa_test::PulseServer;
using alsa_test::Recorder;
using alsa_test::Sink;
using alsa_test::TestSound;
using testing::AssertionFailure;
using testing::AssertionResult;
using testing::AssertionSuccess;
using Clock = std::chrono::steady_clock;
using Recording = std::vector<int16_t>;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }
void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Runs `attempt` again while it fails after an underrun.
AssertionResult WithRetriesAfterUnderruns(const std::function<AssertionResult()>& attempt) {
  for (int tries = 1;; ++tries) {
    const unsigned long underruns = platform::alsa::UnderrunCount();
    AssertionResult result = attempt();
    if (result || tries == 5 || platform::alsa::UnderrunCount() == underruns) return result;
    std::printf("[ retry ] underrun during attempt %d: %s\n", tries, result.message());
  }
}

// The sound, once, from the first sound in the recording, and then silence.
AssertionResult HeardOnceExactly(const Recording& rec, const TestSound& sound) {
  const size_t first = FirstSound(rec);
  if (first == rec.size()) return AssertionFailure() << "nothing was heard";
  const size_t run = MatchingRun(rec, first, sound, false);
  if (run != sound.recorded.size()) {
    return AssertionFailure() << "the recording differs from the image at sample " << run << " of "
                              << sound.recorded.size();
  }
  if (EndOfSound(rec) != first + run) {
    return AssertionFailure() << "sound after the image's end, up to sample " << EndOfSound(rec) - first;
  }
  return AssertionSuccess();
}

struct Format {
  const char* name;
  Sink sink;
  int bits;
};
void PrintTo(const Format& format, std::ostream* out) { *out << format.name; }

class PlaybackTest : public testing::TestWithParam<Format> {
 protected:
  void SetUp() override { PulseServer::Get().UseSink(GetParam().sink); }
  TestSound Sound(int ms, uint32_t seed = 1) const {
    const Sink& sink = GetParam().sink;
    return alsa_test::MakeNoiseSound(sink.rate, sink.channels, GetParam().bits, sink.rate * ms / 1000, seed);
  }
  size_t FadeSamples() const { return GetParam().sink.rate * 5 / 1000 * GetParam().sink.channels; }

  // The looping sound from the first sound in the recording, at least three
  // times round, then at most the fade (never louder than the sound it
  // continues), then silence. Returns the samples of the loop in `run`.
  AssertionResult HeardLoopThenFade(const Recording& rec, const TestSound& sound, size_t& run) const {
    const size_t first = FirstSound(rec);
    if (first == rec.size()) return AssertionFailure() << "nothing was heard";
    run = MatchingRun(rec, first, sound, true);
    const size_t loopPoints = run / sound.recorded.size();
    if (loopPoints < 3) return AssertionFailure() << "the loop differs at sample " << run << " (loop point " << loopPoints << ")";
    const size_t fadeEnd = std::min(rec.size(), first + run + FadeSamples());
    for (size_t i = first + run; i < fadeEnd; ++i) {
      const int16_t original = sound.recorded[(i - first) % sound.recorded.size()];
      if (std::abs(int{rec[i]}) > std::abs(int{original})) {
        return AssertionFailure() << "fade sample " << i - first - run << " louder than the sound";
      }
    }
    if (EndOfSound(rec) > fadeEnd) return AssertionFailure() << "sound after the fade";
    return AssertionSuccess();
  }

  platform::alsa::AlsaMultimedia backend_;
};

TEST_P(PlaybackTest, PlaysOnceAndReturnsWhenTheSoundHasEnded) {
  const TestSound sound = Sound(300);
  const std::vector<uint8_t> image = sound.image;
  EXPECT_TRUE(WithRetriesAfterUnderruns([&]() -> AssertionResult {
    Recorder recorder(GetParam().sink);
    const auto start = Clock::now();
    if (backend_.PlaySound(sound.Address(), nullptr, SND_MEMORY) != 1) return AssertionFailure() << "not played";
    const double took = Seconds(Clock::now() - start);
    if (took < 0.3 - 0.01 || took > 0.3 + 1.0) return AssertionFailure() << "returned after " << took << " s";
    return HeardOnceExactly(recorder.Finish(), sound);
  }));
  EXPECT_EQ(sound.image, image);
}

TEST_P(PlaybackTest, PlaysInTheBackgroundAndReturnsAtOnce) {
  const TestSound sound = Sound(400);
  EXPECT_TRUE(WithRetriesAfterUnderruns([&]() -> AssertionResult {
    Recorder recorder(GetParam().sink);
    const auto start = Clock::now();
    if (backend_.PlaySound(sound.Address(), nullptr, SND_MEMORY | SND_ASYNC) != 1) {
      return AssertionFailure() << "not played";
    }
    const double took = Seconds(Clock::now() - start);
    if (took > 0.2) return AssertionFailure() << "returned after " << took << " s";
    Sleep(500);
    return HeardOnceExactly(recorder.Finish(), sound);
  }));
}

TEST_P(PlaybackTest, LoopsWithoutAGapUntilStoppedThenFadesOut) {
  const TestSound sound = Sound(100);
  size_t run = 0;
  EXPECT_TRUE(WithRetriesAfterUnderruns([&]() -> AssertionResult {
    Recorder recorder(GetParam().sink);
    if (backend_.PlaySound(sound.Address(), nullptr, SND_MEMORY | SND_ASYNC | SND_LOOP) != 1) {
      return AssertionFailure() << "not played";
    }
    Sleep(550);
    backend_.PlaySound(nullptr, nullptr, 0);
    return HeardLoopThenFade(recorder.Finish(), sound, run);
  }));
  std::printf("[ loop ] %s: %zu loop points bit-exact, %zu samples in all\n", GetParam().name,
              run / sound.recorded.size(), run);
}

TEST_P(PlaybackTest, StartingASoundEndsTheOneBefore) {
  const TestSound first = Sound(100, 1);
  const TestSound second = Sound(150, 2);
  EXPECT_TRUE(WithRetriesAfterUnderruns([&]() -> AssertionResult {
    Recorder recorder(GetParam().sink);
    backend_.PlaySound(first.Address(), nullptr, SND_MEMORY | SND_ASYNC | SND_LOOP);
    Sleep(250);
    if (backend_.PlaySound(second.Address(), nullptr, SND_MEMORY) != 1) return AssertionFailure() << "not played";
    const Recording rec = recorder.Finish();
    // The first sound and its fade, silence, then the second in full.
    const size_t start = FirstSound(rec);
    const size_t run = start == rec.size() ? 0 : MatchingRun(rec, start, first, true);
    if (run < first.recorded.size()) return AssertionFailure() << "the first sound differs at sample " << run;
    const size_t afterFade = std::min(rec.size(), start + run + FadeSamples());
    return HeardOnceExactly(Recording(rec.begin() + long(afterFade), rec.end()), second);
  }));
}

INSTANTIATE_TEST_SUITE_P(Formats, PlaybackTest,
                         testing::Values(Format{"Mono16At96k", alsa_test::kMono96k, 16},
                                         Format{"Stereo16At44k", alsa_test::kStereo44k, 16},
                                         Format{"Mono8At44k", alsa_test::kMono44k, 8},
                                         Format{"Stereo8At96k", alsa_test::kStereo96k, 8}),
                         [](const auto& info) { return std::string(info.param.name); });

// How soon a stop is heard: from the stop call to the arrival of the last
// sound in the recording, an upper bound that includes parec's own latency
// of a few milliseconds.
TEST(StopTest, SilencesWellWithin50Milliseconds) {
  const Sink sink = alsa_test::kMono96k;
  PulseServer::Get().UseSink(sink);
  platform::alsa::AlsaMultimedia backend;
  const TestSound sound = alsa_test::MakeNoiseSound(sink.rate, sink.channels, 16, sink.rate / 5);
  double stopCall = 0, stopDelay = 0, startDelay = 0;
  EXPECT_TRUE(WithRetriesAfterUnderruns([&]() -> AssertionResult {
    Recorder recorder(sink);
    const auto starting = Clock::now();
    backend.PlaySound(sound.Address(), nullptr, SND_MEMORY | SND_ASYNC | SND_LOOP);
    Sleep(500);
    const auto stopping = Clock::now();
    backend.PlaySound(nullptr, nullptr, 0);
    stopCall = Seconds(Clock::now() - stopping);
    const Recording rec = recorder.Finish();
    const size_t first = FirstSound(rec);
    if (first == rec.size()) return AssertionFailure() << "nothing was heard";
    startDelay = Seconds(recorder.ArrivalOf(first) - starting);
    stopDelay = Seconds(recorder.ArrivalOf(EndOfSound(rec) - 1) - stopping);
    if (stopDelay >= 0.05) return AssertionFailure() << "sound until " << stopDelay * 1000 << " ms after the stop";
    return AssertionSuccess();
  }));
  std::printf("[ stop ] stop call returned in %.1f ms; last sound (end of the fade) recorded %.1f ms after the "
              "stop call; first sound %.1f ms after the start call\n",
              stopCall * 1000, stopDelay * 1000, startDelay * 1000);
  EXPECT_LT(stopCall, 0.05);
}

}  // namespace
