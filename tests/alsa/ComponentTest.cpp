// The tone generator over the ALSA backends, as the program uses it: the
// first generator saves the device volume and sets its own, the last one
// puts it back; looping sounds survive rebuilds of the image they play (the
// sanitizer passes run this too); and without a server nothing goes wrong.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "PulseServer.h"
#include "platform/alsa/AlsaMultimedia.h"
#include "tonegen/ToneGen.h"

namespace {

using alsa_test::PulseServer;
using alsa_test::RawVolume;

std::string Stereo(DWORD word) {
  return "front-left=" + RawVolume(word & 0xFFFF) + " front-right=" + RawVolume(word >> 16);
}

TEST(ComponentTest, FirstGeneratorSetsFullVolumeAndTheLastPutsTheSavedOneBack) {
  PulseServer& server = PulseServer::Get();
  server.UseSink(alsa_test::kStereo44k);
  platform::alsa::AlsaMultimedia backend;
  platform::ScopedMultimediaBackend installed(backend);
  ASSERT_EQ(ToneGenInstanceCount(), 0);
  waveOutSetVolume(0, 0x4000C000);
  auto first = std::make_unique<TToneGen>(nullptr);
  EXPECT_EQ(ToneGenSavedVolume(), 0x4000C000u);
  EXPECT_EQ(server.SinkVolume(alsa_test::kStereo44k), Stereo(0xFFFFFFFF));
  auto second = std::make_unique<TToneGen>(nullptr);
  second->SetLeftVolume(50);  // idle: reaches the device at once
  EXPECT_EQ(server.SinkVolume(alsa_test::kStereo44k), Stereo(0xFFFF7FFF));
  first.reset();
  EXPECT_EQ(server.SinkVolume(alsa_test::kStereo44k), Stereo(0xFFFF7FFF));
  second.reset();
  EXPECT_EQ(server.SinkVolume(alsa_test::kStereo44k), Stereo(0x4000C000));
}

TEST(ComponentTest, LoopingSoundSurvivesRebuildsOfItsImage) {
  PulseServer::Get().UseSink(alsa_test::kMono96k);
  platform::alsa::AlsaMultimedia backend;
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
  platform::alsa::AlsaMultimedia backend({alsa_test::kRefusedDevice, alsa_test::kRefusedDevice});
  platform::ScopedMultimediaBackend installed(backend);
  testing::internal::CaptureStderr();
  const auto start = std::chrono::steady_clock::now();
  {
    TToneGen generator(nullptr);
    EXPECT_EQ(ToneGenSavedVolume(), 0u);  // the volume query failed: 0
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
