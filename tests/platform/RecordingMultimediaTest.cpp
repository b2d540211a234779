/*
 * Checks the recording backend through the same winmm calls the program makes: what it traces,
 * which volume it keeps and which image bytes it holds. A ScopedMultimediaBackend routes the calls
 * to the recorder while it is in scope, and it is declared after the recorder so that it goes
 * first. The test of the silent default installs nothing, so it relies on earlier guards having
 * put the default back.
 */
#include "platform/testing/RecordingMultimedia.h"

#include <gtest/gtest.h>

namespace {

using platform::testing::RecordingMultimedia;

TEST(RecordingMultimediaTest, RecordsCallsThroughTheProcessWideBackend) {
  RecordingMultimedia device(/*leftRightVolume=*/false, 0x00008000);
  platform::ScopedMultimediaBackend guard(device);
  WAVEOUTCAPSA caps{};
  waveOutGetDevCapsA(0, &caps, sizeof caps);
  EXPECT_EQ(caps.dwSupport & WAVECAPS_LRVOLUME, 0u);
  DWORD volume = 0;
  waveOutGetVolume(0, &volume);
  EXPECT_EQ(volume, 0x8000u);
  waveOutSetVolume(0, 0xFFFFFFFF);
  PlaySoundA(nullptr, nullptr, 0);
  EXPECT_EQ(device.Trace(), "caps getvol setvol:FFFFFFFF stop");
  EXPECT_EQ(device.DeviceVolume(), 0xFFFFu);  // one volume: the low word
}

TEST(RecordingMultimediaTest, KeepsTheImageBytesAsTheyWereAtTheCall) {
  RecordingMultimedia device;
  platform::ScopedMultimediaBackend guard(device);
  unsigned char image[12] = {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'};
  PlaySoundA(reinterpret_cast<const char*>(image), nullptr, SND_MEMORY | SND_ASYNC);
  // The caller's buffer changes after the call, so the recorder passes only if it copied the
  // bytes.
  image[8] = 'X';
  ASSERT_EQ(device.Plays().size(), 1u);
  EXPECT_EQ(device.Plays()[0].image.size(), 12u);
  EXPECT_EQ(device.Plays()[0].image[8], 'W');
  // SND_ASYNC is 1 and SND_MEMORY is 4.
  EXPECT_EQ(device.Plays()[0].flags, 5u);
}

TEST(RecordingMultimediaTest, SilentDefaultReadsVolumeZeroAndNoPlaybackError) {
  // Starts off zero so that a call that wrote nothing would show.
  DWORD volume = 123;
  EXPECT_EQ(waveOutGetVolume(0, &volume), MMSYSERR_NOERROR);
  EXPECT_EQ(volume, 0u);
  EXPECT_EQ(platform::LastPlaybackError(), "");
}

// A tool asks the process's backend why its sound failed.
TEST(RecordingMultimediaTest, ReportsThePlaybackErrorItIsGiven) {
  RecordingMultimedia device;
  platform::ScopedMultimediaBackend guard(device);
  EXPECT_EQ(platform::LastPlaybackError(), "");
  device.SetPlaybackError("sound device 'default' failed: Input/output error");
  EXPECT_EQ(platform::LastPlaybackError(), "sound device 'default' failed: Input/output error");
}

}  // namespace
