// Tone generators on the ALSA backend, driven the way the program's one
// thread drives them while the playback thread plays: looping and background
// plays, rebuilds after property changes (which stop the sound and replace
// the image), stops, and generators destroyed while they play. Under the
// sanitizer builds a player that touched a released or rewritten image, or
// state shared without a lock, is a finding.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <random>
#include <thread>

#include "PulseServer.h"
#include "platform/sound/SoundBackend.h"
#include "tonegen/ToneGen.h"

namespace {

void Step(std::mt19937& random, std::unique_ptr<TToneGen>& g) {
  switch (random() % 9) {
    case 0: g->SetLoop(true); g->Play(); break;
    case 1: g->SetLoop(false); g->SetAsync(random() % 2 == 0); g->Play(); break;  // background or to its end
    case 2: g->SetLoop(true); g->PlayADSR(); break;
    case 3: g->SetFrequency(static_cast<int16_t>(100 + random() % 2000)); g->Play(); break;
    case 4: g->SetDuration(static_cast<int16_t>(20 + random() % 150)); g->Prepare(); break;
    case 5: g->SetWaveform(static_cast<TTGWave>(random() % 5)); g->PlayADSR(); break;
    case 6: g->Stop(); break;
    case 7: g->SetLeftVolume(static_cast<int16_t>(random() % 101)); break;
    default:  // destroyed while it may be playing, and a new one in its place
      g = std::make_unique<TToneGen>(nullptr);
      g->SetQuality(tgLoQ);
      g->SetStereo(true);
      break;
  }
}

TEST(GeneratorStormTest, PlayLoopStopRebuildAndDestroyWhileThePlaybackThreadRuns) {
  alsa_test::PulseServer::Get().UseSink(alsa_test::kStereo44k);
  platform::sound::SoundBackend backend;
  platform::ScopedMultimediaBackend installed(backend);
  std::mt19937 random(2024);
  auto g = std::make_unique<TToneGen>(nullptr);
  g->SetQuality(tgLoQ);
  g->SetStereo(true);
  for (int i = 0; i < 60; ++i) {
    Step(random, g);
    std::this_thread::sleep_for(std::chrono::milliseconds(random() % 20));
  }
  g->SetLoop(true);
  g->Play();
  g.reset();  // the last one goes while it loops
  EXPECT_EQ(ToneGenInstanceCount(), 0);
}

}  // namespace
