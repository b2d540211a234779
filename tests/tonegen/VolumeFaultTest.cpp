// The device volume when the device does not answer the query at start-up
// (no mixer, no sound server yet): there is no volume of the user's to give
// back, so the last generator must not write the 0 it was left with, which
// would mute a device that has come back meanwhile.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/winmm.h"
#include "tonegen/ToneGen.h"

namespace {

// A device whose volume query fails until told otherwise; it keeps every
// volume written to it.
class UnreadableVolume : public platform::MultimediaBackend {
 public:
  BOOL PlaySound(LPCSTR, HMODULE, DWORD) override { return 1; }
  MMRESULT GetDevCaps(UINT_PTR, WAVEOUTCAPSA* caps, UINT) override {
    *caps = {};
    caps->dwSupport = WAVECAPS_VOLUME | WAVECAPS_LRVOLUME;
    return MMSYSERR_NOERROR;
  }
  MMRESULT GetVolume(HWAVEOUT, DWORD* volume) override {
    if (!answers) return MMSYSERR_ERROR;
    *volume = 0x12345678;
    return MMSYSERR_NOERROR;
  }
  MMRESULT SetVolume(HWAVEOUT, DWORD volume) override {
    written.push_back(volume);
    return MMSYSERR_NOERROR;
  }
  bool answers = false;
  std::vector<DWORD> written;
};

TEST(VolumeFaultTest, AVolumeThatCouldNotBeReadIsNotWrittenBack) {
  UnreadableVolume device;
  platform::ScopedMultimediaBackend installed(device);
  auto first = std::make_unique<TToneGen>(nullptr);
  auto second = std::make_unique<TToneGen>(nullptr);
  EXPECT_EQ(ToneGenSavedVolume(), 0u) << "a failed query reads 0";
  EXPECT_EQ(device.written, std::vector<DWORD>{0xFFFFFFFF}) << "the first one still turns the device up";
  device.answers = true;  // the device comes back before the end
  first.reset();
  second.reset();
  EXPECT_EQ(device.written, std::vector<DWORD>{0xFFFFFFFF}) << "no 0 written at the end";

  // The next first generator that can read the volume gives it back again.
  device.written.clear();
  auto third = std::make_unique<TToneGen>(nullptr);
  third.reset();
  EXPECT_EQ(device.written, (std::vector<DWORD>{0xFFFFFFFF, 0x12345678}));
}

}  // namespace
