// A sound server that refuses, or a device that does not exist: every call
// returns promptly, reports failure only through its result and the
// playback error (which says why in the server's and ALSA's words), prints nothing, and the
// diagnostic switch explains each failure in one line. The volume is the
// program's own and works without a device.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>

#include "Process.h"
#include "PulseServer.h"
#include "TestSound.h"
#include "platform/sound/SoundBackend.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Fault {
  const char* name;
  const char* device;
  const char* reason;  // ALSA's words
};
void PrintTo(const Fault& fault, std::ostream* out) { *out << fault.name; }

class FaultTest : public testing::TestWithParam<Fault> {};

TEST_P(FaultTest, PlaysFailPromptlyAndQuietlySayingWhyAndTheVolumeIsTheProgramsOwn) {
  const alsa_test::TestSound sound = alsa_test::MakeNoiseSound(44100, 2, 16, 4410);
  testing::internal::CaptureStderr();
  {
    // No server answers (a socket that refuses), and the ALSA device fails.
    platform::sound::SoundBackend backend({.device = GetParam().device, .server = alsa_test::RefusedServerAddress()});
    for (DWORD flags : {SND_MEMORY, SND_MEMORY | SND_ASYNC, SND_MEMORY | SND_ASYNC | SND_LOOP}) {
      const auto start = Clock::now();
      EXPECT_EQ(backend.PlaySound(sound.Address(), nullptr, flags), 0) << flags;
      EXPECT_LT(Seconds(Clock::now() - start), 1.0) << flags;
      EXPECT_EQ(backend.PlaybackError(), std::string("no sound server answers: Connection refused; ") +
                                             "cannot open sound device '" + GetParam().device + "': " +
                                             GetParam().reason);
    }
    EXPECT_EQ(backend.PlaySound(nullptr, nullptr, 0), 1);
    WAVEOUTCAPSA caps{};
    EXPECT_EQ(backend.GetDevCaps(0, &caps, sizeof caps), MMSYSERR_NOERROR);
    EXPECT_EQ(caps.dwSupport, WAVECAPS_VOLUME | WAVECAPS_LRVOLUME);
    DWORD volume = 0;
    EXPECT_EQ(backend.GetVolume(0, &volume), MMSYSERR_NOERROR);
    EXPECT_EQ(volume, 0xFFFFFFFFu);  // full until the program sets its own
    EXPECT_EQ(backend.SetVolume(0, 0x4000C000), MMSYSERR_NOERROR);
    EXPECT_EQ(backend.GetVolume(0, &volume), MMSYSERR_NOERROR);
    EXPECT_EQ(volume, 0x4000C000u);
    EXPECT_EQ(backend.GetVolume(1, &volume), MMSYSERR_BADDEVICEID);
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

INSTANTIATE_TEST_SUITE_P(Devices, FaultTest,
                         testing::Values(Fault{"ServerRefuses", alsa_test::kRefusedDevice, "Connection refused"},
                                         Fault{"UnknownDevice", alsa_test::kUnknownDevice,
                                               "No such file or directory"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The fault child (AlsaTestMain.cpp) makes one call of each kind.
std::string FaultChildStderr(const char* device, bool debug) {
  const std::string folder = alsa_test::PulseServer::Get().Folder();
  const std::string err = folder + "/fault-child.err";
  const pid_t pid = alsa_test::Spawn({"/proc/self/exe", "--fault-child", device}, "/dev/null", err,
                                     {std::string("ORVANTA_SOUND_DEBUG=") + (debug ? "1" : "0")});
  EXPECT_EQ(alsa_test::Wait(pid), 0);
  return ReadFile(err);
}

TEST(SoundDebugTest, PrintsOneLinePerFailedCallWithAlsasReasonOnlyWhenAskedTo) {
  EXPECT_EQ(FaultChildStderr(alsa_test::kRefusedDevice, false), "");
  EXPECT_EQ(FaultChildStderr(alsa_test::kRefusedDevice, true), "orvanta sound: snd_pcm_open: Connection refused\n");
  EXPECT_EQ(FaultChildStderr(alsa_test::kUnknownDevice, true),
            "orvanta sound: snd_pcm_open: No such file or directory\n");
}

}  // namespace
