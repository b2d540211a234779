// The tone generator over the ALSA backend, as the program uses it: the
// first generator saves the program's volume and sets its own, the last one
// puts it back, and the sink's volume is never touched; looping sounds
// survive rebuilds of the image they play (the sanitizer passes run this
// too); and without a server nothing goes wrong.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "Process.h"
#include "PulseServer.h"
#include "platform/sound/SoundBackend.h"
#include "tonegen/ToneGen.h"

namespace {

using alsa_test::PulseServer;

DWORD ProgramVolume() {
  DWORD volume = 0;
  waveOutGetVolume(0, &volume);
  return volume;
}

TEST(ComponentTest, FirstGeneratorSetsFullVolumeAndTheLastPutsTheSavedOneBackNeverTheSinks) {
  PulseServer& server = PulseServer::Get();
  server.UseSink(alsa_test::kStereo44k);
  ASSERT_EQ(alsa_test::Run({"pactl", "set-sink-volume", "s44", "19661", "13107"}).exitCode, 0);
  const std::string users = server.SinkVolume(alsa_test::kStereo44k);
  platform::sound::SoundBackend backend;
  platform::ScopedMultimediaBackend installed(backend);
  ASSERT_EQ(ToneGenInstanceCount(), 0);
  waveOutSetVolume(0, 0x4000C000);
  auto first = std::make_unique<TToneGen>(nullptr);
  EXPECT_EQ(ToneGenSavedVolume(), 0x4000C000u);
  EXPECT_EQ(ProgramVolume(), 0xFFFFFFFFu);
  auto second = std::make_unique<TToneGen>(nullptr);
  second->SetLeftVolume(50);  // idle: applied at once
  EXPECT_EQ(ProgramVolume(), 0xFFFF7FFFu);
  second->SetLoop(true);
  second->Play();
  first.reset();
  EXPECT_EQ(ProgramVolume(), 0xFFFF7FFFu);
  second.reset();
  EXPECT_EQ(ProgramVolume(), 0x4000C000u);
  EXPECT_EQ(server.SinkVolume(alsa_test::kStereo44k), users);
}

TEST(ComponentTest, LoopingSoundSurvivesRebuildsOfItsImage) {
  PulseServer::Get().UseSink(alsa_test::kMono96k);
  platform::sound::SoundBackend backend;
  platform::ScopedMultimediaBackend installed(backend);
  TToneGen generator(nullptr);
  generator.SetLoop(true);
  generator.SetDuration(30);
  for (int i = 0; i < 12; ++i) {
    generator.SetFrequency(int16_t(200 + 50 * i));  // stale: the next Play rebuilds
    generator.Play();
    EXPECT_FALSE(generator.PlaybackIdle());
    std::this_thread::sleep_for(std::chrono::milliseconds(5 + 7 * (i % 4)));
  }
  generator.Stop();
  EXPECT_TRUE(generator.PlaybackIdle());
}

TEST(ComponentTest, WithoutAServerPlayingAndVolumeDoNothingAndReportNothing) {
  platform::sound::SoundBackend backend({.device = alsa_test::kRefusedDevice, .server = alsa_test::RefusedServerAddress()});
  platform::ScopedMultimediaBackend installed(backend);
  testing::internal::CaptureStderr();
  const auto start = std::chrono::steady_clock::now();
  {
    TToneGen generator(nullptr);
    EXPECT_EQ(ToneGenSavedVolume(), 0xFFFFFFFFu);  // the program's own volume, full
    generator.SetLoop(true);
    generator.Play();
    EXPECT_FALSE(generator.PlaybackIdle());
    generator.SetLoop(false);
    generator.SetAsync(false);
    generator.Play();  // synchronous: returns at once, nothing to wait for
    EXPECT_TRUE(generator.PlaybackIdle());
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
