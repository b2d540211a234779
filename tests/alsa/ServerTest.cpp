// The sound player against the servers people run, each started by the test
// itself as it comes (OwnServer): PulseAudio with its default settings, and
// PipeWire with wireplumber, reached through its PulseAudio server and
// straight through its own ALSA plugin. What only a real server shows: the
// whole sound heard, every frame once and in order; a synchronous play
// that returns once its sound has been heard; a stop heard at once; the
// sink's volume left as the user has it; and a server killed under a loop.
// No retries: the bounds have room for a busy machine instead.
#include <gtest/gtest.h>

#include <chrono>
#include <algorithm>
#include <cstdio>
#include <optional>
#include <thread>

#include "PulseServer.h"
#include "Recorder.h"
#include "TestSound.h"
#include "platform/alsa/AlsaMultimedia.h"
#include "platform/alsa/Volume.h"
#include "platform/alsa/WaveImage.h"
#include "tonegen/ToneGen.h"

namespace {

using alsa_test::EndOfSound;
using alsa_test::FirstSound;
using alsa_test::MatchingRun;
using alsa_test::OwnServer;
using alsa_test::Recorder;
using alsa_test::TestSound;
using Clock = std::chrono::steady_clock;
using Recording = std::vector<int16_t>;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }
void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

constexpr alsa_test::Sink kSink = alsa_test::kStereo48k;

TestSound Noise(int ms, uint32_t seed = 1) {
  return alsa_test::MakeNoiseSound(kSink.rate, kSink.channels, 16, kSink.rate * ms / 1000, seed);
}

// A sink's monitor, where the recorder listens, misses the start of a
// sound when PulseAudio rewinds the sink for the new stream (it has already
// passed on that stretch of silence): up to 25 ms in the same setup with
// aplay. So a recording may begin this far into the sound; from there on,
// every frame must be there, once and in order.
constexpr size_t kMonitorMissesAtMost = kSink.rate * 30 / 1000 * kSink.channels;

// Where in `sound` the first sound of the recording is (within the
// stretch a monitor may miss), or nothing.
std::optional<size_t> RecordingStartsAt(const Recording& rec, size_t first, const TestSound& sound) {
  const size_t n = std::min<size_t>(64, rec.size() - first);
  for (size_t k = 0; k <= kMonitorMissesAtMost && k + n <= sound.recorded.size(); k += size_t(kSink.channels)) {
    if (std::equal(rec.begin() + long(first), rec.begin() + long(first + n), sound.recorded.begin() + long(k))) return k;
  }
  return std::nullopt;
}

// `sound` from sample `k` on (round and round when `loop`).
TestSound From(const TestSound& sound, size_t k, bool loop) {
  TestSound rest = sound;
  if (loop) {
    std::rotate(rest.recorded.begin(), rest.recorded.begin() + long(k), rest.recorded.end());
  } else {
    rest.recorded.erase(rest.recorded.begin(), rest.recorded.begin() + long(k));
  }
  return rest;
}

// `sound` once, whole and in order, from the first sound in the recording
// (less what the monitor misses), and nothing after it.
testing::AssertionResult HeardOnceWhole(const Recording& rec, const TestSound& sound) {
  const size_t first = FirstSound(rec);
  if (first == rec.size()) return testing::AssertionFailure() << "nothing was heard";
  const std::optional<size_t> start = RecordingStartsAt(rec, first, sound);
  if (!start) return testing::AssertionFailure() << "the recording does not start with the sound's first 30 ms";
  const TestSound heard = From(sound, *start, false);
  const size_t run = MatchingRun(rec, first, heard, false);
  if (run != heard.recorded.size()) {
    return testing::AssertionFailure() << "the recording differs at sample " << *start + run << " of "
                                       << sound.recorded.size() << ": "
                                       << alsa_test::DifferenceAt(rec, first + run, sound, *start + run).Describe();
  }
  if (EndOfSound(rec) != first + run) return testing::AssertionFailure() << "sound after the end";
  return testing::AssertionSuccess();
}

class ServerTest : public testing::TestWithParam<OwnServer::Kind> {
 protected:
  OwnServer server_{GetParam()};
  platform::alsa::AlsaMultimedia backend_{{server_.Device()}};
};

TEST_P(ServerTest, TheWholeSoundIsHeardAndASynchronousPlayReturnsOnceItHasBeen) {
  const TestSound sound = Noise(1000);
  Recorder recorder(server_.Address(), kSink);
  const auto start = Clock::now();
  ASSERT_EQ(backend_.PlaySound(sound.Address(), nullptr, SND_MEMORY), 1) << backend_.PlaybackError();
  const auto returned = Clock::now();
  const Recording rec = recorder.Finish();
  ASSERT_TRUE(HeardOnceWhole(rec, sound));
  // The recording's arrival times lag the sound by parec's own few ms.
  const auto lastHeard = recorder.ArrivalOf(EndOfSound(rec) - 1);
  std::printf("[ %s ] a 1000 ms sound: returned after %.0f ms, %.1f ms after its end reached the recording\n",
              alsa_test::KindName(GetParam()), Ms(returned - start), Ms(returned - lastHeard));
  EXPECT_GE(Ms(returned - lastHeard), -25.0) << "returned before the sound was heard";
  EXPECT_LE(Ms(returned - lastHeard), 150.0);
}

TEST_P(ServerTest, AStopIsHeardWithin50Milliseconds) {
  const TestSound sound = Noise(200);
  Recorder recorder(server_.Address(), kSink);
  ASSERT_EQ(backend_.PlaySound(sound.Address(), nullptr, SND_MEMORY | SND_ASYNC | SND_LOOP), 1);
  Sleep(600);
  const auto stopping = Clock::now();
  backend_.PlaySound(nullptr, nullptr, 0);
  const Recording rec = recorder.Finish();
  const size_t first = FirstSound(rec);
  ASSERT_NE(first, rec.size()) << "nothing was heard";
  const std::optional<size_t> start = RecordingStartsAt(rec, first, sound);
  ASSERT_TRUE(start.has_value()) << "the recording does not start with the loop's first 30 ms";
  EXPECT_GE(MatchingRun(rec, first, From(sound, *start, true), true), 2 * sound.recorded.size())
      << "the loop was not heard whole";
  const double heard = Ms(recorder.ArrivalOf(EndOfSound(rec) - 1) - stopping);
  std::printf("[ %s ] the last sound reached the recording %.1f ms after the stop\n",
              alsa_test::KindName(GetParam()), heard);
  EXPECT_LT(heard, 50.0);
}

// The program's volume (here 25 % left, 75 % right) scales its samples
// exactly (heard through a sink at full volume, as the monitor records
// after the sink's volume); a sink that the user has at 30 % and 20 % stays
// there through the program's whole life.
TEST_P(ServerTest, TheProgramsVolumeScalesItsOwnSamplesAndLeavesTheSinksAlone) {
  platform::ScopedMultimediaBackend installed(backend_);
  const TestSound sound = Noise(300);
  const uint32_t volume = 25 * 65535 / 100 + (75 * 65535 / 100) * 65536u;
  {
    TToneGen generator(nullptr);  // saves the program's volume and sets it full
    generator.SetLeftVolume(25);
    generator.SetRightVolume(75);
    Recorder recorder(server_.Address(), kSink);
    ASSERT_EQ(PlaySoundA(sound.Address(), nullptr, SND_MEMORY), 1) << platform::LastPlaybackError();
    TestSound scaled = sound;
    const auto wave = platform::alsa::ParseWaveImage(sound.image.data());
    std::vector<uint8_t> samples(wave->samples, wave->samples + wave->Bytes());
    platform::alsa::ApplyVolume(samples.data(), wave->frames, *wave, volume);
    for (size_t i = 0; i < scaled.recorded.size(); ++i) {
      scaled.recorded[i] = int16_t(samples[2 * i] | samples[2 * i + 1] << 8);
    }
    EXPECT_TRUE(HeardOnceWhole(recorder.Finish(), scaled));
  }

  server_.SetSinkVolume("19661", "13107");
  const std::string users = server_.SinkVolume();
  {
    TToneGen generator(nullptr);
    EXPECT_EQ(server_.SinkVolume(), users);
    generator.SetLeftVolume(50);
    generator.SetLoop(true);
    generator.Play();
    Sleep(300);
    EXPECT_EQ(server_.SinkVolume(), users);
    generator.PresetVolume();
    generator.Stop();
    EXPECT_EQ(server_.SinkVolume(), users);
  }
  EXPECT_EQ(server_.SinkVolume(), users);
}

TEST_P(ServerTest, AKilledServerEndsALoopAtOnceAndTheNextPlayIsHeardOnTheRestartedOne) {
  const TestSound loop = Noise(200);
  ASSERT_EQ(backend_.PlaySound(loop.Address(), nullptr, SND_MEMORY | SND_ASYNC | SND_LOOP), 1);
  Sleep(400);
  EXPECT_EQ(backend_.PlaybackError(), "");
  const auto killed = Clock::now();
  server_.Kill();
  while (backend_.PlaybackError().empty() && Clock::now() - killed < std::chrono::seconds(5)) Sleep(5);
  const double noticed = Ms(Clock::now() - killed);
  std::printf("[ %s ] the loop ended %.0f ms after the kill: %s\n", alsa_test::KindName(GetParam()), noticed,
              backend_.PlaybackError().c_str());
  EXPECT_NE(backend_.PlaybackError(), "");
  EXPECT_LT(noticed, 1000.0);
  backend_.PlaySound(nullptr, nullptr, 0);

  server_.Start();
  const TestSound next = Noise(300, 2);
  Recorder recorder(server_.Address(), kSink);
  ASSERT_EQ(backend_.PlaySound(next.Address(), nullptr, SND_MEMORY), 1) << backend_.PlaybackError();
  EXPECT_TRUE(HeardOnceWhole(recorder.Finish(), next));
}

INSTANTIATE_TEST_SUITE_P(Servers, ServerTest,
                         testing::Values(OwnServer::Kind::kPulseAudio, OwnServer::Kind::kPipeWirePulse,
                                         OwnServer::Kind::kPipeWireAlsa),
                         [](const auto& info) {
                           switch (info.param) {
                             case OwnServer::Kind::kPulseAudio: return std::string("PulseAudio");
                             case OwnServer::Kind::kPipeWirePulse: return std::string("PipeWireThroughPulse");
                             case OwnServer::Kind::kPipeWireAlsa: break;
                           }
                           return std::string("PipeWireThroughAlsa");
                         });

}  // namespace
