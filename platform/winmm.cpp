#include "platform/winmm.h"

#include <cstring>

#include "platform/LittleEndian.h"

namespace platform {
namespace {
SilentMultimedia g_silent;
// Never null, because SetMultimediaBackend puts g_silent in place of nullptr; the forwarding calls
// dereference it unchecked.
MultimediaBackend* g_backend = &g_silent;
}  // namespace

MultimediaBackend* SetMultimediaBackend(MultimediaBackend* backend) {
  MultimediaBackend* previous = g_backend;
  g_backend = backend != nullptr ? backend : &g_silent;
  // The silent default is reported as nullptr, so handing the result back restores it, which is
  // what ScopedMultimediaBackend does.
  return previous == &g_silent ? nullptr : previous;
}

MultimediaBackend& CurrentMultimediaBackend() { return *g_backend; }

std::string LastPlaybackError() { return g_backend->PlaybackError(); }

void SetPlaybackName(const std::string& name) { g_backend->SetSoundName(name); }

void EndPlayback() { g_backend->EndPlayback(); }

BOOL SilentMultimedia::PlaySound(LPCSTR, HMODULE, DWORD) { return 1; }

MMRESULT SilentMultimedia::GetDevCaps(UINT_PTR, WAVEOUTCAPSA* caps, UINT capsSize) {
  if (caps == nullptr || capsSize < sizeof(WAVEOUTCAPSA)) return MMSYSERR_ERROR;
  std::memset(caps, 0, sizeof(WAVEOUTCAPSA));
  return MMSYSERR_NOERROR;
}

MMRESULT SilentMultimedia::GetVolume(HWAVEOUT, DWORD* volume) {
  if (volume != nullptr) *volume = 0;
  return MMSYSERR_NOERROR;
}

MMRESULT SilentMultimedia::SetVolume(HWAVEOUT, DWORD) { return MMSYSERR_NOERROR; }

size_t RiffImageLength(const void* image) {
  if (image == nullptr) return 0;
  const auto* p = static_cast<const unsigned char*>(image);
  if (std::memcmp(p, "RIFF", 4) != 0) return 0;
  return static_cast<size_t>(ReadLittle(p + 4, 4)) + 8;
}

}  // namespace platform

BOOL PlaySoundA(LPCSTR sound, HMODULE module, DWORD flags) {
  return platform::CurrentMultimediaBackend().PlaySound(sound, module, flags);
}

MMRESULT waveOutGetDevCapsA(UINT_PTR deviceId, WAVEOUTCAPSA* caps, UINT capsSize) {
  return platform::CurrentMultimediaBackend().GetDevCaps(deviceId, caps, capsSize);
}

MMRESULT waveOutGetVolume(HWAVEOUT device, DWORD* volume) {
  return platform::CurrentMultimediaBackend().GetVolume(device, volume);
}

MMRESULT waveOutSetVolume(HWAVEOUT device, DWORD volume) {
  return platform::CurrentMultimediaBackend().SetVolume(device, volume);
}
