#pragma once
// A test double for the sound player and the wave-out device: it records
// every call with its arguments, in order, and for a play the image bytes as
// they were at the moment of the call. It pretends a device whose volume
// word and left/right capability the test chooses.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/winmm.h"

namespace platform::testing {

struct MultimediaCall {
  enum class Kind { PlaySound, GetDevCaps, GetVolume, SetVolume };
  Kind kind = Kind::PlaySound;
  const void* sound = nullptr;    // PlaySound: the address passed
  DWORD flags = 0;                // PlaySound: the flags
  UINT_PTR device = 0;            // the device id of the volume calls
  UINT capsSize = 0;              // GetDevCaps: the size passed
  DWORD volume = 0;               // SetVolume: the word written; GetVolume: the word read
  std::vector<uint8_t> image;     // PlaySound with an image: its RIFF bytes at the call
};

class RecordingMultimedia : public MultimediaBackend {
 public:
  RecordingMultimedia() = default;
  // A device with (or without) separate left/right volume and a volume word.
  RecordingMultimedia(bool leftRightVolume, DWORD volume)
      : leftRightVolume_(leftRightVolume), volume_(volume) {}

  BOOL PlaySound(LPCSTR sound, HMODULE module, DWORD flags) override;
  MMRESULT GetDevCaps(UINT_PTR deviceId, WAVEOUTCAPSA* caps, UINT capsSize) override;
  MMRESULT GetVolume(HWAVEOUT device, DWORD* volume) override;
  MMRESULT SetVolume(HWAVEOUT device, DWORD volume) override;
  std::string PlaybackError() const override { return playbackError_; }

  const std::vector<MultimediaCall>& Calls() const { return calls_; }
  void Clear() { calls_.clear(); }
  // The calls of one kind, in order.
  std::vector<MultimediaCall> CallsOf(MultimediaCall::Kind kind) const;
  // Plays with an image (not the stop calls), in order.
  std::vector<MultimediaCall> Plays() const;
  // A compact trace such as "stop setvol:FFFFFFFF play:13" for sequence checks.
  std::string Trace() const;
  // What a listener hears, from the calls: each play with the volume it
  // plays at ("play:13@FFFFFFFF"), a change of volume while a sound plays
  // ("vol:7FFF7FFF"), and a stop that ends a sound still playing ("stop").
  // A stop with nothing playing, or a volume written between sounds, is
  // not heard. A play without SND_ASYNC or SND_LOOP is over when it returns.
  // `volume`: the device's volume before the first call.
  std::string Heard(DWORD volume) const;

  DWORD DeviceVolume() const { return volume_; }
  void SetDeviceVolume(DWORD volume) { volume_ = volume; }
  void SetLeftRightVolume(bool on) { leftRightVolume_ = on; }
  // What PlaybackError reports from now on (a device that failed).
  void SetPlaybackError(std::string error) { playbackError_ = std::move(error); }
  // From now on every sound fails to start with that reason: PlaySound
  // returns FALSE and PlaybackError says why. An empty reason: sounds
  // start again, and each start clears the error.
  void FailPlays(std::string reason) { failure_ = std::move(reason); }

 private:
  bool leftRightVolume_ = true;
  DWORD volume_ = 0;
  std::vector<MultimediaCall> calls_;
  std::string playbackError_;
  std::string failure_;
};

}  // namespace platform::testing
