// The device volume against the private server: ALSA's "default" mixer is
// PulseAudio's, whose Master element is the default sink's volume.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <thread>

#include "PulseServer.h"
#include "platform/alsa/AlsaMultimedia.h"

namespace {

using alsa_test::PulseServer;
using alsa_test::RawVolume;


// The low half of a volume word is the left side and the high half the right: 0x4000C000 asks for
// 0xC000 on the left and 0x4000 on the right.
TEST(MixerTest, SetsAndReadsLeftAndRightSeparatelyOnAStereoDevice) {
  PulseServer& server = PulseServer::Get();
  server.UseSink(alsa_test::kStereo44k);
  platform::alsa::AlsaMultimedia backend;
  WAVEOUTCAPSA caps{};
  ASSERT_EQ(backend.GetDevCaps(0, &caps, sizeof caps), MMSYSERR_NOERROR);
  EXPECT_EQ(caps.dwSupport & (WAVECAPS_VOLUME | WAVECAPS_LRVOLUME), WAVECAPS_VOLUME | WAVECAPS_LRVOLUME);
  DWORD saved = 0;
  ASSERT_EQ(backend.GetVolume(0, &saved), MMSYSERR_NOERROR);
  EXPECT_EQ(saved, 0xFFFFFFFFu);
  // Uneven words would show swapped sides, 0x028F0000 pairs a silent left with a faint right, and
  // the last two are the ends of the range.
  for (DWORD word : {0x4000C000u, 0xFFFF7FFFu, 0x028F0000u, 0x00000000u, 0xFFFFFFFFu}) {
    ASSERT_EQ(backend.SetVolume(0, word), MMSYSERR_NOERROR);
    EXPECT_EQ(server.SinkVolume(alsa_test::kStereo44k),
              "front-left=" + RawVolume(word & 0xFFFF) + " front-right=" + RawVolume(word >> 16))
        << std::hex << word;
    DWORD read = 0;
    ASSERT_EQ(backend.GetVolume(0, &read), MMSYSERR_NOERROR);
    EXPECT_EQ(read, word);
  }
  // The server is shared between tests, and AnswersOnlyForDeviceZero expects this sink at full
  // volume.
  backend.SetVolume(0, saved);
  EXPECT_EQ(server.SinkVolume(alsa_test::kStereo44k), "front-left=65536 front-right=65536");
}

TEST(MixerTest, UsesTheLowHalfAloneOnADeviceWithOneVolume) {
  PulseServer& server = PulseServer::Get();
  server.UseSink(alsa_test::kMono96k);
  platform::alsa::AlsaMultimedia backend;
  WAVEOUTCAPSA caps{};
  ASSERT_EQ(backend.GetDevCaps(0, &caps, sizeof caps), MMSYSERR_NOERROR);
  EXPECT_EQ(caps.dwSupport & (WAVECAPS_VOLUME | WAVECAPS_LRVOLUME), WAVECAPS_VOLUME);
  // The halves differ, so using the high one or a mean of both would give another volume than the
  // one expected.
  ASSERT_EQ(backend.SetVolume(0, 0xFFFF8000u), MMSYSERR_NOERROR);
  EXPECT_EQ(server.SinkVolume(alsa_test::kMono96k), "mono=" + RawVolume(0x8000));
  DWORD read = 0;
  ASSERT_EQ(backend.GetVolume(0, &read), MMSYSERR_NOERROR);
  // The unused high half is expected to read as 0, not as the 0xFFFF written.
  EXPECT_EQ(read, 0x8000u);
}

// The open mixer is shared by every caller: calls from two threads at once
// are serialised (the sanitizer pass checks it), and each reads back a
// volume that one of them wrote, never a half of each.
TEST(MixerTest, CallsFromTwoThreadsShareTheOpenMixerSafely) {
  PulseServer::Get().UseSink(alsa_test::kStereo44k);
  platform::alsa::AlsaMultimedia backend;
  // Either word is accepted, since the other thread may write between this one's set and get; a
  // mixture such as 0x40007FFF fails. Results go into flags, each written by one thread and read
  // after the join.
  const auto writeAndRead = [&backend](DWORD word, bool& ok) {
    ok = true;
    for (int i = 0; i < 25 && ok; ++i) {
      DWORD read = 0;
      ok = backend.SetVolume(0, word) == MMSYSERR_NOERROR && backend.GetVolume(0, &read) == MMSYSERR_NOERROR &&
           (read == 0x4000C000u || read == 0xFFFF7FFFu);
    }
  };
  bool otherOk = false, ownOk = false;
  // std::thread copies its arguments, so the flag needs std::ref to reach the caller's variable.
  std::thread other(writeAndRead, 0x4000C000u, std::ref(otherOk));
  writeAndRead(0xFFFF7FFFu, ownOk);
  other.join();
  EXPECT_TRUE(otherOk);
  EXPECT_TRUE(ownOk);
  backend.SetVolume(0, 0xFFFFFFFF);
}

TEST(MixerTest, AnswersOnlyForDeviceZero) {
  PulseServer::Get().UseSink(alsa_test::kStereo44k);
  platform::alsa::AlsaMultimedia backend;
  WAVEOUTCAPSA caps{};
  // Starts nonzero, as does the volume below, to show that a refused call clears its output.
  caps.dwSupport = 0xFF;
  EXPECT_EQ(backend.GetDevCaps(1, &caps, sizeof caps), MMSYSERR_BADDEVICEID);
  EXPECT_EQ(caps.dwSupport, 0u);
  DWORD volume = 5;
  EXPECT_EQ(backend.GetVolume(1, &volume), MMSYSERR_BADDEVICEID);
  EXPECT_EQ(volume, 0u);
  EXPECT_EQ(backend.SetVolume(1, 0), MMSYSERR_BADDEVICEID);
  // Shows that the refused request for volume 0 on device 1 did not reach the sink.
  EXPECT_EQ(PulseServer::Get().SinkVolume(alsa_test::kStereo44k), "front-left=65536 front-right=65536");
}

}  // namespace
