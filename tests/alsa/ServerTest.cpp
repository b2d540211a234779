// The sound player against the servers people run, each started by the test
// itself as it comes (OwnServer): PulseAudio with its default settings, and
// PipeWire with wireplumber, reached through its PulseAudio server and
// straight through its own ALSA plugin. What only a real server shows: the
// whole sound heard, every frame once and in order; a synchronous play
// that returns once its sound has been heard; a stop heard at once; the
// sink's volume left as the user has it; and a server killed under a loop.
// No retries: the bounds have room for a busy machine instead.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "PulseServer.h"
#include "Recorder.h"
#include "TestSound.h"
#include "platform/sound/SoundBackend.h"
#include "platform/sound/alsa/AlsaPcmStream.h"
#include "platform/sound/FadeOut.h"
#include "platform/sound/Volume.h"
#include "platform/sound/WaveImage.h"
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

testing::AssertionResult HeardWhole(const Recording& rec, const TestSound& sound) {
  const std::string difference = alsa_test::HeardOnceWhole(rec, sound);
  if (difference.empty()) return testing::AssertionSuccess();
  return testing::AssertionFailure() << difference;
}

class ServerTest : public testing::TestWithParam<OwnServer::Kind> {
 protected:
  OwnServer server_{GetParam()};
  platform::sound::SoundBackend backend_{server_.Devices()};
};

TEST_P(ServerTest, TheWholeSoundIsHeardAndASynchronousPlayReturnsOnceItHasBeen) {
  const TestSound sound = Noise(1000);
  Recorder recorder(server_.Address(), kSink);
  const auto start = Clock::now();
  ASSERT_EQ(backend_.PlaySound(sound.Address(), nullptr, SND_MEMORY), 1) << backend_.PlaybackError();
  const auto returned = Clock::now();
  const Recording rec = recorder.Finish();
  ASSERT_TRUE(HeardWhole(rec, sound));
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
  // Timed from the loop's first sound, not from the call: on a busy machine
  // a new PipeWire stream may take over 200 ms to be linked to the sink, and
  // three rounds are to be heard before the stop.
  ASSERT_TRUE(recorder.WaitForSound(std::chrono::seconds(5))) << "nothing was heard";
  Sleep(600);
  const auto stopping = Clock::now();
  backend_.PlaySound(nullptr, nullptr, 0);
  const Recording rec = recorder.Finish();
  // On a busy machine PipeWire's PulseAudio server may miss a stretch of
  // the monitor while the loop plays on (Recorder.h): the loop is judged
  // around such holes, by the time they missed.
  std::string broke;
  EXPECT_GE(alsa_test::LoopHeard(rec, sound, recorder.Holes(), &broke), 2 * sound.recorded.size())
      << "the loop was not heard whole: " << broke;
  const double heard = Ms(recorder.ArrivalOf(EndOfSound(rec) - 1) - stopping);
  std::printf("[ %s ] the last sound reached the recording %.1f ms after the stop\n",
              alsa_test::KindName(GetParam()), heard);
  EXPECT_LT(heard, 50.0);
}

// Through PipeWire's own ALSA plugin a stream takes frames back, so a stop
// is answered by a rewind there, and the player knows it on every open.
TEST_P(ServerTest, AnAlsaStreamThroughPipeWiresPluginTakesFramesBack) {
  if (GetParam() != OwnServer::Kind::kPipeWireAlsa) GTEST_SKIP() << "a server's stream, not ALSA's";
  const TestSound sound = Noise(10);
  const auto wave = platform::sound::ParseWaveImage(sound.image.data());
  ASSERT_TRUE(wave.has_value());
  for (int open = 1; open <= 4; ++open) {
    std::string error;
    const auto stream = platform::sound::AlsaPcmStream::Open(server_.Device(), *wave, error);
    ASSERT_NE(stream, nullptr) << error;
    const std::vector<uint8_t> silence(wave->frameBytes * 480, 0);
    ASSERT_EQ(stream->Write(silence.data(), 480), 480) << stream->Error();
    EXPECT_EQ(stream->TakeBack(480, 0), 480) << "open " << open;
  }
}

// On a server, the program is one stream, named as desktop programs are,
// with the program's icon and a role, kept over a step change.
TEST_P(ServerTest, ShowsAsOneNamedStreamWithItsIcon) {
  if (GetParam() == OwnServer::Kind::kPipeWireAlsa) GTEST_SKIP() << "ALSA's stream, not a server's";
  platform::sound::SoundBackend backend({.server = server_.Address(),
                                          .identity = {"Sonavell", "orvanta", "orvanta", ""}});
  backend.SetSoundName("9918 Hz");
  const TestSound first = Noise(200, 1), next = Noise(200, 2);
  ASSERT_EQ(backend.PlaySound(first.Address(), nullptr, SND_MEMORY | SND_ASYNC | SND_LOOP), 1);
  Sleep(300);
  ASSERT_EQ(backend.PlaySound(next.Address(), nullptr, SND_MEMORY | SND_ASYNC | SND_LOOP), 1);
  Sleep(300);
  const std::string inputs = alsa_test::SinkInputs(server_.Address());
  backend.PlaySound(nullptr, nullptr, 0);
  size_t count = 0;
  for (size_t at = inputs.find("Sink Input #"); at != std::string::npos; at = inputs.find("Sink Input #", at + 1)) {
    ++count;
  }
  EXPECT_EQ(count, 1u) << inputs;
  for (const char* property : {"application.name = \"Sonavell\"", "application.icon_name = \"orvanta\"",
                               "application.id = \"orvanta\"", "media.name = \"9918 Hz\"",
                               "media.role = \"music\""}) {
    EXPECT_NE(inputs.find(property), std::string::npos) << property << " in\n" << inputs;
  }
}

// A step change on the one stream: the loop is heard to the position it
// had reached, then its 5 ms fade, then, after at most 10 ms, the next
// step's sound, every frame in order; a stop ends that one in its fade too.
TEST_P(ServerTest, AStepChangeAndAStopEndInTheFade) {
  const TestSound first = Noise(200, 1), next = Noise(200, 2);
  Recorder recorder(server_.Address(), kSink);
  ASSERT_EQ(backend_.PlaySound(first.Address(), nullptr, SND_MEMORY | SND_ASYNC | SND_LOOP), 1);
  ASSERT_TRUE(recorder.WaitForSound(std::chrono::seconds(5))) << "nothing was heard";
  Sleep(500);
  ASSERT_EQ(backend_.PlaySound(next.Address(), nullptr, SND_MEMORY | SND_ASYNC | SND_LOOP), 1);
  Sleep(500);
  backend_.PlaySound(nullptr, nullptr, 0);
  const Recording rec = recorder.Finish();
  // From the first loop point heard, found past what the monitor may miss
  // of a new stream's start.
  const size_t probe = FirstSound(rec) + size_t(kSink.channels * kSink.rate) * alsa_test::kMonitorMissesAtMostMs / 1000;
  ASSERT_LT(probe + 32, rec.size()) << "the first step was not heard";
  const auto where = std::search(first.recorded.begin(), first.recorded.end(), rec.begin() + long(probe),
                                 rec.begin() + long(probe + 32));
  ASSERT_NE(where, first.recorded.end()) << "the first step was not heard";
  size_t at = probe + size_t(first.recorded.end() - where);
  // Through ALSA the next step takes back the closing silence but for a
  // margin that keeps the device from running dry (measured: 11 ms).
  const size_t gapLimit = size_t(kSink.channels * kSink.rate) * (GetParam() == OwnServer::Kind::kPipeWireAlsa ? 15 : 10) / 1000;
  for (const TestSound* sound : {&first, &next}) {
    const size_t run = MatchingRun(rec, at, *sound, true);
    ASSERT_GE(run, sound->recorded.size()) << "the loop was not heard whole from sample " << at << (sound == &first ? " (the first step)" : " (the next step)") << " of " << rec.size();
    const Recording fade = alsa_test::FadeOf(*sound, (run / kSink.channels) % sound->frames);
    const Recording heard(rec.begin() + long(at + run), rec.begin() + long(std::min(rec.size(), at + run + fade.size())));
    EXPECT_EQ(heard, fade) << "no fade after sample " << at + run;
    at += run + fade.size();
    const size_t gap = FirstSound(Recording(rec.begin() + long(at), rec.end()));
    if (sound == &first) {
      EXPECT_LE(gap, gapLimit) << "the gap before the next step";
    }
    at += gap - std::min(gap, FirstSound(next.recorded));
  }
  EXPECT_EQ(at, rec.size()) << "sound after the stop's fade";
}

// The user's mixer: a volume set on the program's stream holds over the
// next three steps, on the same one stream; the program never sets it.
TEST_P(ServerTest, AMixerVolumeHoldsOverTheNextThreeSteps) {
  if (GetParam() == OwnServer::Kind::kPipeWireAlsa) GTEST_SKIP() << "ALSA's stream, not a server's";
  const TestSound steps[] = {Noise(200, 1), Noise(200, 2), Noise(200, 3), Noise(200, 4)};
  ASSERT_EQ(backend_.PlaySound(steps[0].Address(), nullptr, SND_MEMORY | SND_ASYNC | SND_LOOP), 1);
  Sleep(300);
  const std::string before = alsa_test::SinkInputs(server_.Address());
  const size_t hash = before.find("Sink Input #");
  ASSERT_NE(hash, std::string::npos) << before;
  const std::string index = before.substr(hash + 12, before.find('\n', hash) - hash - 12);
  alsa_test::SetSinkInputVolume(server_.Address(), index, "13107");  // 20 %
  for (int step = 1; step <= 3; ++step) {
    ASSERT_EQ(backend_.PlaySound(steps[step].Address(), nullptr, SND_MEMORY | SND_ASYNC | SND_LOOP), 1);
    Sleep(300);
    const std::string inputs = alsa_test::SinkInputs(server_.Address());
    EXPECT_NE(inputs.find("Sink Input #" + index + "\n"), std::string::npos) << "step " << step << ":\n" << inputs;
    EXPECT_EQ(inputs.find("Sink Input #"), inputs.rfind("Sink Input #")) << "more than one stream:\n" << inputs;
    EXPECT_NE(inputs.find("13107 /  20%"), std::string::npos) << "step " << step << ":\n" << inputs;
  }
  backend_.PlaySound(nullptr, nullptr, 0);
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
    const auto wave = platform::sound::ParseWaveImage(sound.image.data());
    std::vector<uint8_t> samples(wave->samples, wave->samples + wave->Bytes());
    platform::sound::ApplyVolume(samples.data(), wave->frames, *wave, volume);
    for (size_t i = 0; i < scaled.recorded.size(); ++i) {
      scaled.recorded[i] = int16_t(samples[2 * i] | samples[2 * i + 1] << 8);
    }
    EXPECT_TRUE(HeardWhole(recorder.Finish(), scaled));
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
  EXPECT_TRUE(HeardWhole(recorder.Finish(), next));
}

// Every format the player plays, on the shared PulseAudio server (default
// settings), each through a sink of its own rate and channels: heard whole.
struct Format {
  const char* name;
  alsa_test::Sink sink;
  int bits;
};
void PrintTo(const Format& format, std::ostream* out) { *out << format.name; }

class FormatTest : public testing::TestWithParam<Format> {};

TEST_P(FormatTest, IsHeardWhole) {
  const alsa_test::Sink sink = GetParam().sink;
  alsa_test::PulseServer::Get().UseSink(sink);
  platform::sound::SoundBackend backend;
  const TestSound sound = alsa_test::MakeNoiseSound(sink.rate, sink.channels, GetParam().bits, sink.rate * 300 / 1000);
  Recorder recorder(sink);
  ASSERT_EQ(backend.PlaySound(sound.Address(), nullptr, SND_MEMORY), 1) << backend.PlaybackError();
  EXPECT_TRUE(HeardWhole(recorder.Finish(), sound));
}

INSTANTIATE_TEST_SUITE_P(Formats, FormatTest,
                         testing::Values(Format{"Mono16At96k", alsa_test::kMono96k, 16},
                                         Format{"Stereo16At44k", alsa_test::kStereo44k, 16},
                                         Format{"Mono8At44k", alsa_test::kMono44k, 8},
                                         Format{"Stereo8At96k", alsa_test::kStereo96k, 8}),
                         [](const auto& info) { return std::string(info.param.name); });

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
