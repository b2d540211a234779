// The sound player against the private server: what reaches the sink's
// monitor must be the image's samples, bit for bit.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "PulseServer.h"
#include "Recorder.h"
#include "TestSound.h"
#include "platform/alsa/AlsaMultimedia.h"

namespace {

using alsa_test::FirstSound;
using alsa_test::MatchingRun;
using alsa_test::PulseServer;
using alsa_test::Recorder;
using alsa_test::Sink;
using alsa_test::TestSound;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }
void Sleep(int ms) { std::this_thread::sleep_for(milliseconds(ms)); }

struct Format {
  const char* name;
  Sink sink;
  int bits;
};

class PlaybackTest : public testing::TestWithParam<Format> {
 protected:
  void SetUp() override { PulseServer::Get().UseSink(GetParam().sink); }
  TestSound Sound(int ms, uint32_t seed = 1) const {
    const Sink& sink = GetParam().sink;
    return alsa_test::MakeNoiseSound(sink.rate, sink.channels, GetParam().bits, sink.rate * ms / 1000, seed);
  }
  size_t FadeSamples() const { return GetParam().sink.rate * 5 / 1000 * GetParam().sink.channels; }

  // After the `run` samples of the looping sound that start at `first`, the
  // recording holds at most the fade (never louder than the sound it
  // continues) and then only silence.
  void ExpectFadeThenSilence(const std::vector<int16_t>& rec, size_t first, size_t run, const TestSound& sound) {
    const size_t fadeEnd = std::min(rec.size(), first + run + FadeSamples());
    for (size_t i = first + run; i < fadeEnd; ++i) {
      const int16_t original = sound.recorded[(i - first) % sound.recorded.size()];
      ASSERT_LE(std::abs(int{rec[i]}), std::abs(int{original})) << "fade sample " << i - first - run;
    }
    EXPECT_LE(alsa_test::EndOfSound(rec), fadeEnd) << "sound after the fade";
  }

  platform::alsa::AlsaMultimedia backend_;
};

TEST_P(PlaybackTest, PlaysOnceAndReturnsWhenTheSoundHasEnded) {
  const TestSound sound = Sound(300);
  const std::vector<uint8_t> image = sound.image;
  Recorder recorder(GetParam().sink);
  const auto start = Clock::now();
  EXPECT_EQ(backend_.PlaySound(sound.Address(), nullptr, SND_MEMORY), 1);
  const double took = Seconds(Clock::now() - start);
  EXPECT_GE(took, 0.3 - 0.01);
  EXPECT_LT(took, 0.3 + 1.0);
  const std::vector<int16_t> rec = recorder.Finish();
  const size_t first = FirstSound(rec);
  ASSERT_LT(first, rec.size()) << "nothing was heard";
  EXPECT_EQ(MatchingRun(rec, first, sound, false), sound.recorded.size());
  EXPECT_EQ(alsa_test::EndOfSound(rec), first + sound.recorded.size());
  EXPECT_EQ(sound.image, image);
}

TEST_P(PlaybackTest, PlaysInTheBackgroundAndReturnsAtOnce) {
  const TestSound sound = Sound(400);
  Recorder recorder(GetParam().sink);
  const auto start = Clock::now();
  EXPECT_EQ(backend_.PlaySound(sound.Address(), nullptr, SND_MEMORY | SND_ASYNC), 1);
  EXPECT_LT(Seconds(Clock::now() - start), 0.2);
  Sleep(500);
  const std::vector<int16_t> rec = recorder.Finish();
  const size_t first = FirstSound(rec);
  ASSERT_LT(first, rec.size()) << "nothing was heard";
  EXPECT_EQ(MatchingRun(rec, first, sound, false), sound.recorded.size());
  EXPECT_EQ(alsa_test::EndOfSound(rec), first + sound.recorded.size());
}

TEST_P(PlaybackTest, LoopsWithoutAGapUntilStoppedThenFadesOut) {
  const TestSound sound = Sound(100);
  Recorder recorder(GetParam().sink);
  EXPECT_EQ(backend_.PlaySound(sound.Address(), nullptr, SND_MEMORY | SND_ASYNC | SND_LOOP), 1);
  Sleep(550);
  EXPECT_EQ(backend_.PlaySound(nullptr, nullptr, 0), 1);
  const std::vector<int16_t> rec = recorder.Finish();
  const size_t first = FirstSound(rec);
  ASSERT_LT(first, rec.size()) << "nothing was heard";
  const size_t run = MatchingRun(rec, first, sound, true);
  const size_t loopPoints = run / sound.recorded.size();
  std::printf("[ loop ] %s: %zu loop points bit-exact, %zu samples in all\n", GetParam().name, loopPoints, run);
  EXPECT_GE(loopPoints, 3u);
  ExpectFadeThenSilence(rec, first, run, sound);
}

TEST_P(PlaybackTest, StartingASoundEndsTheOneBefore) {
  const TestSound first = Sound(100, 1);
  const TestSound second = Sound(150, 2);
  Recorder recorder(GetParam().sink);
  backend_.PlaySound(first.Address(), nullptr, SND_MEMORY | SND_ASYNC | SND_LOOP);
  Sleep(250);
  EXPECT_EQ(backend_.PlaySound(second.Address(), nullptr, SND_MEMORY), 1);
  const std::vector<int16_t> rec = recorder.Finish();
  const size_t start = FirstSound(rec);
  ASSERT_LT(start, rec.size()) << "nothing was heard";
  const size_t run = MatchingRun(rec, start, first, true);
  EXPECT_GE(run, first.recorded.size());
  // The fade of the first, silence, then the second in full.
  const size_t afterFade = std::min(rec.size(), start + run + FadeSamples());
  const std::vector<int16_t> rest(rec.begin() + long(afterFade), rec.end());
  const size_t secondStart = FirstSound(rest);
  ASSERT_LT(secondStart, rest.size()) << "the second sound was not heard";
  EXPECT_EQ(MatchingRun(rest, secondStart, second, false), second.recorded.size());
  EXPECT_EQ(alsa_test::EndOfSound(rest), secondStart + second.recorded.size());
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
  Recorder recorder(sink);
  const auto starting = Clock::now();
  backend.PlaySound(sound.Address(), nullptr, SND_MEMORY | SND_ASYNC | SND_LOOP);
  Sleep(500);
  const auto stopping = Clock::now();
  backend.PlaySound(nullptr, nullptr, 0);
  const double stopCall = Seconds(Clock::now() - stopping);
  const std::vector<int16_t> rec = recorder.Finish();
  const size_t first = FirstSound(rec);
  ASSERT_LT(first, rec.size()) << "nothing was heard";
  const double startDelay = Seconds(recorder.ArrivalOf(first) - starting);
  const double stopDelay = Seconds(recorder.ArrivalOf(alsa_test::EndOfSound(rec) - 1) - stopping);
  std::printf("[ stop ] stop call returned in %.1f ms; last sound (end of the fade) recorded %.1f ms after the "
              "stop call; first sound %.1f ms after the start call\n",
              stopCall * 1000, stopDelay * 1000, startDelay * 1000);
  EXPECT_LT(stopCall, 0.05);
  EXPECT_LT(stopDelay, 0.05);
}

}  // namespace
