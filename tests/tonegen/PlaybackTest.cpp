// Playback through the sound player and the device volume, against the
// recording double.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/testing/RecordingMultimedia.h"
#include "tests/tonegen/ImageSamples.h"
#include "tests/tonegen/ToneGenTestAccess.h"
#include "tonegen/ToneGen.h"

namespace {

using platform::testing::MultimediaCall;
using platform::testing::RecordingMultimedia;

class PlaybackTest : public ::testing::Test {
 protected:
  // Saving and restoring the device volume hangs on the process-wide instance count, so a
  // generator left over from another test would falsify the traces here.
  void SetUp() override { ASSERT_EQ(ToneGenInstanceCount(), 0) << "a test left a generator alive"; }
  // Some tests install an allocator that is a local of the test body. It is gone by now, so the
  // pointer to it must not reach the next test.
  void TearDown() override { SetImageAllocator(nullptr); }
  // A generator whose construction calls are already cleared from the trace.
  std::unique_ptr<TToneGen> NewGenerator() {
    auto g = std::make_unique<TToneGen>(nullptr);
    // The first generator reads and sets the device volume when constructed; clearing here leaves
    // only the calls a test makes itself.
    device.Clear();
    return g;
  }
  // A generator playing its loop, its calls so far cleared from the trace.
  std::unique_ptr<TToneGen> PlayingLoop() {
    auto g = NewGenerator();
    g->SetLoop(true);
    g->Play();
    device.Clear();
    return g;
  }
  // Declared before backend, so it is destroyed after it: the double stays alive for as long as it
  // is installed. The arguments are separate left and right volume, and the volume the device
  // starts with.
  RecordingMultimedia device{true, 0x12345678};
  platform::ScopedMultimediaBackend backend{device};
};

struct FlagsCase {
  bool loop, async;
  DWORD flags;
  bool idleAfter;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FlagsCase.
void PrintTo(const FlagsCase& c, std::ostream* os) {
  *os << "loop " << c.loop << " async " << c.async;
}

class PlayFlagsTest : public PlaybackTest, public ::testing::WithParamInterface<FlagsCase> {};

TEST_P(PlayFlagsTest, LoopAndAsyncChooseTheFlags) {
  const FlagsCase& c = GetParam();
  auto g = NewGenerator();
  g->SetLoop(c.loop);
  g->SetAsync(c.async);
  g->Play();
  const auto plays = device.Plays();
  ASSERT_EQ(plays.size(), 1u);
  EXPECT_EQ(plays[0].flags, c.flags);
  // The player gets the generator's own buffer, not a copy, so that memory must stay valid while
  // the sound plays.
  EXPECT_EQ(plays[0].sound, g->GetDataBuffer());
  // The player got the whole RIFF chunk of the image as it was at the call.
  const std::vector<uint8_t> image = Image(*g);
  // The image ends in kSpareBytes that are not part of the RIFF chunk, so they are cut off before
  // comparing.
  EXPECT_EQ(plays[0].image, std::vector<uint8_t>(image.begin(), image.end() - kSpareBytes));
  EXPECT_EQ(g->PlaybackIdle(), c.idleAfter);
}

// The flags are SND_MEMORY 4, SND_ASYNC 1 and SND_LOOP 8. A loop gives 8 + 4 + 1 = 13 even with
// async off, since SND_LOOP requires SND_ASYNC. Only the plain synchronous play, flag 4, is over
// when the call returns, so only it leaves the generator idle.
INSTANTIATE_TEST_SUITE_P(Modes, PlayFlagsTest,
                         ::testing::Values(FlagsCase{true, true, 13, false}, FlagsCase{true, false, 13, false},
                                           FlagsCase{false, true, 5, false}, FlagsCase{false, false, 4, true}));

// What is heard, not the calls that hear nothing: a play after a play of
// the async sound ends the first (heard as its stop), each at full volume.
TEST_F(PlaybackTest, FirstPlayBuildsThenPlaysReuseTheImage) {
  auto g = NewGenerator();
  g->Play();
  EXPECT_EQ(device.Heard(0x12345678), "play:5@FFFFFFFF");
  const uint8_t* image = g->GetDataBuffer();
  g->Play();
  EXPECT_EQ(device.Heard(0x12345678), "play:5@FFFFFFFF stop play:5@FFFFFFFF");
  EXPECT_EQ(g->GetDataBuffer(), image);
}

TEST_F(PlaybackTest, PrepareBuildsEveryTimeAndPlaysNothing) {
  auto g = NewGenerator();
  EXPECT_TRUE(g->Prepare());
  const uint8_t* first = g->GetDataBuffer();
  EXPECT_TRUE(g->Prepare());
  EXPECT_NE(g->GetDataBuffer(), first) << "built again";
  EXPECT_EQ(device.Heard(0x12345678), "");
  EXPECT_EQ(device.DeviceVolume(), 0xFFFFFFFFu) << "the volume is set for the sound to come";
  const uint8_t* prepared = g->GetDataBuffer();
  g->Play();
  EXPECT_EQ(device.Heard(0x12345678), "play:5@FFFFFFFF");
  EXPECT_EQ(g->GetDataBuffer(), prepared) << "the prepared image is current";
}

// A rebuild is a new image (built beside the old one).
TEST_F(PlaybackTest, WhichWritesMakeTheNextPlayRebuild) {
  auto g = NewGenerator();
  g->Play();
  const uint8_t* image = g->GetDataBuffer();
  g->SetFrequency(440);  // the same value still counts
  g->Play();
  EXPECT_NE(g->GetDataBuffer(), image);
  image = g->GetDataBuffer();
  g->SetAttack(50);  // envelope only
  g->Play();
  EXPECT_EQ(g->GetDataBuffer(), image);
  EXPECT_EQ(device.Heard(0x12345678), "play:5@FFFFFFFF stop play:5@FFFFFFFF stop play:5@FFFFFFFF");
}

TEST_F(PlaybackTest, StopEndsAnySoundAndMakesIdle) {
  auto a = NewGenerator();
  auto b = NewGenerator();
  a->SetLoop(true);
  a->Play();
  device.Clear();
  b->Stop();  // the process has one sound: b ends the one a started
  ASSERT_EQ(device.Calls().size(), 1u);
  const MultimediaCall& stop = device.Calls()[0];
  EXPECT_EQ(stop.kind, MultimediaCall::Kind::PlaySound);
  // PlaySound with a null sound and no flags is how a stop reaches the device.
  EXPECT_EQ(stop.sound, nullptr);
  EXPECT_EQ(stop.flags, 0u);
  EXPECT_TRUE(b->PlaybackIdle());
}

TEST_F(PlaybackTest, VolumeWaitsWhileASoundPlaysInTheBackground) {
  auto g = NewGenerator();
  g->SetLoop(true);
  g->Play();
  device.Clear();
  // The new value is kept, but the device is not touched because the looping generator is not
  // idle. PresetVolume below applies it regardless.
  g->SetLeftVolume(50);
  EXPECT_EQ(device.Trace(), "") << "the device is left alone while looping";
  g->PresetVolume();
  EXPECT_EQ(device.Trace(), "setvol:FFFF7FFF");
  device.Clear();
  g->BeginLoading();
  g->SetRightVolume(0);
  g->EndLoading();
  EXPECT_EQ(device.Trace(), "setvol:00007FFF") << "loading always applies";
  device.Clear();
  g->Stop();
  // After Stop the generator is idle, so the setter writes to the device at once. The right half
  // is still the 0 set during loading.
  g->SetLeftVolume(100);
  EXPECT_EQ(device.Trace(), "stop setvol:0000FFFF");
}

TEST_F(PlaybackTest, ApplyVolumeScalesPercentToTheVolumeWord) {
  struct Case {
    int16_t left, right;
    DWORD word;
  };
  // The left volume is the low half and the right the high half, each 65535 * percent / 100 with
  // the fraction dropped. 50 gives 32767 (7FFF), 1 gives 655, 99 gives 64879 (FD6F) and 33 gives
  // 21626 (547A).
  const Case cases[] = {{100, 100, 0xFFFFFFFF}, {50, 100, 0xFFFF7FFF}, {1, 0, 655},
                        {0, 1, 655u << 16},      {0, 0, 0},             {99, 33, 0x547AFD6F}};
  auto g = NewGenerator();
  for (const Case& c : cases) {
    g->SetLeftVolume(c.left);
    g->SetRightVolume(c.right);
    device.Clear();
    g->PresetVolume();
    const auto sets = device.CallsOf(MultimediaCall::Kind::SetVolume);
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0].volume, c.word) << c.left << "/" << c.right;
    EXPECT_EQ(sets[0].device, 0u);
  }
}

TEST_F(PlaybackTest, FirstInstanceSavesTheDeviceVolumeAndTheLastRestoresIt) {
  auto first = std::make_unique<TToneGen>(nullptr);
  EXPECT_EQ(device.Trace(), "caps getvol setvol:FFFFFFFF");
  const auto caps = device.CallsOf(MultimediaCall::Kind::GetDevCaps);
  ASSERT_EQ(caps.size(), 1u);
  // 52 bytes is the size of the ANSI structure, WAVEOUTCAPSA.
  EXPECT_EQ(caps[0].capsSize, 52u);
  EXPECT_EQ(caps[0].device, 0u);
  EXPECT_EQ(ToneGenSavedVolume(), 0x12345678u);
  EXPECT_EQ(ToneGenInstanceCount(), 1);

  device.SetDeviceVolume(0x11111111);  // another program turns it
  device.Clear();
  auto second = std::make_unique<TToneGen>(nullptr);
  EXPECT_EQ(device.Trace(), "") << "only the first instance touches the volume";
  EXPECT_EQ(ToneGenInstanceCount(), 2);
  EXPECT_EQ(ToneGenSavedVolume(), 0x12345678u);

  // With the second generator still alive, the first one only stops the sound and restores
  // nothing.
  first.reset();
  EXPECT_EQ(device.Trace(), "stop");
  device.Clear();
  second.reset();
  // The volume saved by the first instance comes back, not the 0x11111111 set in between.
  EXPECT_EQ(device.Trace(), "stop setvol:12345678");
  EXPECT_EQ(ToneGenInstanceCount(), 0);
}

TEST_F(PlaybackTest, DeviceWithOneVolumeIsSavedInBothHalves) {
  device.SetLeftRightVolume(false);
  // A device with a single volume reports it in the low half only; 0x8000 is copied up to give
  // 0x80008000, so that restoring sets both halves alike.
  device.SetDeviceVolume(0x00008000);
  auto g = NewGenerator();
  EXPECT_EQ(ToneGenSavedVolume(), 0x80008000u);
}

TEST_F(PlaybackTest, VolumeIsKeptAsReadWhenTheCapabilitiesCannotBe) {
  struct NoCaps : RecordingMultimedia {
    using RecordingMultimedia::RecordingMultimedia;
    MMRESULT GetDevCaps(UINT_PTR, WAVEOUTCAPSA*, UINT) override { return MMSYSERR_BADDEVICEID; }
  };
  NoCaps broken(false, 0x12348000);
  // This takes the place of the fixture's backend. The generator is declared after it and so is
  // destroyed first, while the failing double is still installed.
  platform::ScopedMultimediaBackend use(broken);
  auto g = NewGenerator();
  EXPECT_EQ(ToneGenSavedVolume(), 0x12348000u) << "not taken for a one-volume device";
  broken.SetDeviceVolume(0x00001234);
  // Copying the low half up would have given 0x12341234. Without readable capabilities the word
  // stays as it was read.
  EXPECT_EQ(ToneGenTestAccess::ReadDeviceVolume(*g), 0x00001234u);
}

TEST_F(PlaybackTest, DesigningInstancesLeaveTheDeviceVolumeAlone) {
  TComponent designer(nullptr);
  designer.SetDesigning(true);
  // The generator picks up the designing state from its owner during construction, before it would
  // touch the volume.
  auto g = std::make_unique<TToneGen>(&designer);
  EXPECT_EQ(device.Trace(), "");
  EXPECT_EQ(ToneGenInstanceCount(), 1) << "counted all the same";
  g.reset();
  EXPECT_EQ(device.Trace(), "stop");
  EXPECT_EQ(ToneGenInstanceCount(), 0);
}

// Every allocation and release of image memory, with the sound calls made
// before it: "allocate after: <trace>", "release after: <trace>".
class ImageMemoryLog {
 public:
  explicit ImageMemoryLog(RecordingMultimedia& device) {
    // The allocator's lambdas capture nothing, so what they use must be static. Only one log can
    // therefore be in use at a time, and each new one starts by emptying the shared entries.
    device_ = &device;
    entries_.clear();
    SetImageAllocator(&watching_);
  }
  std::vector<std::string>& Entries() { return entries_; }

 private:
  static inline RecordingMultimedia* device_ = nullptr;
  static inline std::vector<std::string> entries_;
  const ImageAllocator watching_{[](size_t bytes) {
                                   entries_.push_back("allocate after: " + device_->Trace());
                                   return std::malloc(bytes);
                                 },
                                 [](void* block) {
                                   entries_.push_back("release after: " + device_->Trace());
                                   std::free(block);
                                 }};
};

TEST_F(PlaybackTest, DestructorStopsBeforeItReleasesTheImage) {
  ImageMemoryLog log(device);
  auto g = PlayingLoop();
  // Starting the loop has already logged the allocation of its image; only what the destructor
  // does should remain.
  log.Entries().clear();
  g.reset();
  // The looping player reads straight from the image, so releasing it before the stop would leave
  // the player reading freed memory.
  EXPECT_EQ(log.Entries(), std::vector<std::string>{"release after: stop"});
}

// A new step's image is built while the old one still plays: the old
// sound is stopped only once the new image is ready, and its image is
// released after the stop. So the build's time is no silence between two
// steps.
TEST_F(PlaybackTest, ARebuildStopsTheOldSoundOnlyOnceTheNewImageIsBuilt) {
  ImageMemoryLog log(device);
  auto g = PlayingLoop();
  log.Entries().clear();
  // This marks the image stale, so the Play below has to build a new one.
  g->SetFrequency(2000);
  g->Play();
  // The empty trace after "allocate after" shows that no sound call came before the new memory was
  // requested. Both images exist for a while, so a rebuild needs memory for two.
  EXPECT_EQ(log.Entries(), (std::vector<std::string>{"allocate after: ", "release after: stop"}))
      << "the old sound was stopped before the build";
  EXPECT_NE(device.Trace().find("play"), std::string::npos) << device.Trace();
}

TEST_F(PlaybackTest, WithoutAnImageNothingIsPlayed) {
  const ImageAllocator failing{[](size_t) -> void* { return nullptr; }, std::free};
  SetImageAllocator(&failing);
  auto g = NewGenerator();
  g->Play();
  EXPECT_EQ(device.Heard(0x12345678), "");
  EXPECT_EQ(g->GetDataBuffer(), nullptr);
  EXPECT_FALSE(g->Prepare());
}

}  // namespace
