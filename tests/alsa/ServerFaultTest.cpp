// A tone generator on the ALSA backend when the sound server fails under
// it: killed in the middle of a looping step, or between two steps, and
// started again. The generator's calls keep returning, the failure is
// reported, and what is played afterwards is heard bit for bit.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "PulseServer.h"
#include "Recorder.h"
#include "TestSound.h"
#include "platform/sound/SoundBackend.h"
#include "tonegen/ToneGen.h"

namespace {

using alsa_test::PulseServer;
using alsa_test::Recorder;
using alsa_test::TestSound;
using Clock = std::chrono::steady_clock;

constexpr alsa_test::Sink kSink = alsa_test::kStereo44k;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }
void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// A looping 100 ms step in the sink's format, built once.
void SetUpStep(TToneGen& g) {
  g.SetQuality(tgLoQ);
  g.SetStereo(true);
  g.SetWaveform(tgSquare);
  g.SetFrequency(441);
  g.SetDuration(100);
  g.SetLoop(true);
  ASSERT_TRUE(g.Prepare());
}

// The generator's image as a test sound (16-bit, so the recording is the
// data itself).
TestSound AsTestSound(const TToneGen& g) {
  TestSound sound;
  const uint8_t* data = g.GetDataBuffer() + kWaveHeaderSize;
  const size_t bytes = static_cast<size_t>(g.DataBufferSize() - kWaveHeaderSize - kSpareBytes);
  for (size_t i = 0; i + 1 < bytes; i += 2) sound.recorded.push_back(static_cast<int16_t>(data[i] | data[i + 1] << 8));
  sound.rate = kSink.rate;
  sound.channels = kSink.channels;
  sound.frames = sound.recorded.size() / 2;
  return sound;
}

// Loop points of the generator's image heard bit for bit in a recording.
size_t LoopPointsHeard(const std::vector<int16_t>& rec, const TestSound& sound) {
  return alsa_test::LoopHeard(rec, sound) / sound.recorded.size();
}

TEST(ServerFaultTest, ServerKilledInALoopingStepAndStartedAgainTheNextPlaySounds) {
  PulseServer::Get().UseSink(kSink);
  platform::sound::SoundBackend backend;
  platform::ScopedMultimediaBackend installed(backend);
  auto g = std::make_unique<TToneGen>(nullptr);
  SetUpStep(*g);
  g->Play();
  Sleep(300);

  PulseServer::Kill();
  // While it is gone: the step ends, the next one starts and ends, the volume
  // is written; nothing hangs and nothing plays.
  const auto start = Clock::now();
  g->Stop();
  g->Play();
  g->SetLeftVolume(80);
  g->Stop();
  const double whileGone = Seconds(Clock::now() - start);
  std::printf("[ gone ] stop, play, volume and stop took %.3f s without a server\n", whileGone);
  EXPECT_LT(whileGone, 5.0);
  EXPECT_EQ(platform::LastPlaybackError(), "no sound server answers: Connection refused; cannot open sound device 'default': Connection refused");

  PulseServer& server = PulseServer::Get();
  server.UseSink(kSink);
  g->SetLeftVolume(100);
  const TestSound sound = AsTestSound(*g);
  Recorder recorder(kSink);
  g->Play();
  Sleep(550);
  g->Stop();
  const size_t loops = LoopPointsHeard(recorder.Finish(), sound);
  std::printf("[ back ] %zu loop points heard bit-exact after the restart\n", loops);
  EXPECT_GE(loops, 3u);

  EXPECT_EQ(platform::LastPlaybackError(), "");
  g.reset();
  EXPECT_EQ(server.SinkVolume(kSink), "front-left=65536 front-right=65536");
}

// Between two steps: the stream of the step that ended, kept open for the
// next one, belongs to the server that is killed; the next step finds the
// new one, though no call was made while it was gone.
TEST(ServerFaultTest, ServerKilledBetweenTwoStepsTheNextStepSounds) {
  PulseServer::Get().UseSink(kSink);
  platform::sound::SoundBackend backend({.linger = std::chrono::seconds(10)});
  platform::ScopedMultimediaBackend installed(backend);
  auto g = std::make_unique<TToneGen>(nullptr);
  SetUpStep(*g);
  {
    Recorder heard(kSink);
    g->Play();
    Sleep(200);
    g->Stop();
    ASSERT_TRUE(heard.WaitForSilence(std::chrono::milliseconds(50), std::chrono::seconds(2)))
        << "the stopped step was not heard to its end";
  }

  PulseServer::Kill();
  PulseServer& server = PulseServer::Get();
  server.UseSink(kSink);
  const TestSound sound = AsTestSound(*g);
  Recorder recorder(kSink);
  g->Play();
  Sleep(550);
  g->Stop();
  EXPECT_GE(LoopPointsHeard(recorder.Finish(), sound), 3u);
}

}  // namespace
