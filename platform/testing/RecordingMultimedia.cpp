#include "platform/testing/RecordingMultimedia.h"

#include <cstdio>
#include <cstring>

namespace platform::testing {

BOOL RecordingMultimedia::PlaySound(LPCSTR sound, HMODULE, DWORD flags) {
  MultimediaCall call;
  call.kind = MultimediaCall::Kind::PlaySound;
  call.sound = sound;
  call.flags = flags;
  if (sound != nullptr && (flags & SND_MEMORY) != 0) {
    const auto* p = reinterpret_cast<const uint8_t*>(sound);
    call.image.assign(p, p + RiffImageLength(sound));
  }
  calls_.push_back(std::move(call));
  if (sound == nullptr) return 1;
  if (!failure_.empty()) {
    playbackError_ = failure_;
    return 0;
  }
  playbackError_.clear();
  return 1;
}

MMRESULT RecordingMultimedia::GetDevCaps(UINT_PTR deviceId, WAVEOUTCAPSA* caps, UINT capsSize) {
  MultimediaCall call;
  call.kind = MultimediaCall::Kind::GetDevCaps;
  call.device = deviceId;
  call.capsSize = capsSize;
  // Logged ahead of the size check, so a refused query still appears in the trace.
  calls_.push_back(call);
  if (caps == nullptr || capsSize < sizeof(WAVEOUTCAPSA)) return MMSYSERR_ERROR;
  std::memset(caps, 0, sizeof(WAVEOUTCAPSA));
  std::strcpy(caps->productName, "Recording double");
  caps->channels = 2;
  caps->dwSupport = WAVECAPS_VOLUME | (leftRightVolume_ ? WAVECAPS_LRVOLUME : 0);
  return MMSYSERR_NOERROR;
}

MMRESULT RecordingMultimedia::GetVolume(HWAVEOUT device, DWORD* volume) {
  MultimediaCall call;
  call.kind = MultimediaCall::Kind::GetVolume;
  call.device = device;
  call.volume = volume_;
  calls_.push_back(call);
  if (volume != nullptr) *volume = volume_;
  return MMSYSERR_NOERROR;
}

MMRESULT RecordingMultimedia::SetVolume(HWAVEOUT device, DWORD volume) {
  MultimediaCall call;
  call.kind = MultimediaCall::Kind::SetVolume;
  call.device = device;
  // The log keeps the word as passed, though volume_ may keep less: with one volume, 0x80004000 is
  // logged whole and read back as 0x00004000.
  call.volume = volume;
  calls_.push_back(call);
  // A device with one volume keeps only the low word.
  volume_ = leftRightVolume_ ? volume : (volume & 0xFFFFu);
  return MMSYSERR_NOERROR;
}

std::vector<MultimediaCall> RecordingMultimedia::CallsOf(MultimediaCall::Kind kind) const {
  std::vector<MultimediaCall> out;
  for (const auto& c : calls_)
    if (c.kind == kind) out.push_back(c);
  return out;
}

std::vector<MultimediaCall> RecordingMultimedia::Plays() const {
  std::vector<MultimediaCall> out;
  for (const auto& c : calls_)
    if (c.kind == MultimediaCall::Kind::PlaySound && c.sound != nullptr) out.push_back(c);
  return out;
}

std::string RecordingMultimedia::Trace() const {
  std::string out;
  char buf[32];
  for (const auto& c : calls_) {
    if (!out.empty()) out += ' ';
    switch (c.kind) {
      case MultimediaCall::Kind::PlaySound:
        if (c.sound == nullptr) {
          out += "stop";
        } else {
          // Flags print in decimal: SND_ASYNC | SND_MEMORY | SND_LOOP is 1 + 4 + 8, so "play:13".
          std::snprintf(buf, sizeof buf, "play:%u", static_cast<unsigned>(c.flags));
          out += buf;
        }
        break;
      case MultimediaCall::Kind::GetDevCaps: out += "caps"; break;
      case MultimediaCall::Kind::GetVolume: out += "getvol"; break;
      case MultimediaCall::Kind::SetVolume:
        std::snprintf(buf, sizeof buf, "setvol:%08X", static_cast<unsigned>(c.volume));
        out += buf;
        break;
    }
  }
  return out;
}

std::string RecordingMultimedia::Heard(DWORD volume) const {
  std::string out;
  char buf[40];
  bool playing = false;
  const auto add = [&out](const char* text) { out.append(out.empty() ? "" : " ").append(text); };
  for (const auto& c : calls_) {
    if (c.kind == MultimediaCall::Kind::SetVolume) {
      if (playing && c.volume != volume) {
        std::snprintf(buf, sizeof buf, "vol:%08X", static_cast<unsigned>(c.volume));
        add(buf);
      }
      volume = c.volume;
    } else if (c.kind == MultimediaCall::Kind::PlaySound && c.sound == nullptr) {
      if (playing) add("stop");
      playing = false;
    } else if (c.kind == MultimediaCall::Kind::PlaySound) {
      std::snprintf(buf, sizeof buf, "play:%u@%08X", static_cast<unsigned>(c.flags), static_cast<unsigned>(volume));
      add(buf);
      playing = (c.flags & (SND_ASYNC | SND_LOOP)) != 0;
    }
  }
  return out;
}

}  // namespace platform::testing
