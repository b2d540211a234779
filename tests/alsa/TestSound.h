#pragma once
// Test images and the comparison of recordings with them. A test sound is
// seeded noise that is never silent, so the first sound in a recording marks
// where the image starts, and any lost, doubled or changed sample shows.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace alsa_test {

struct TestSound {
  std::vector<uint8_t> image;     // RIFF/WAVE bytes, 32 spare bytes after the RIFF chunk
  std::vector<int16_t> recorded;  // the samples a 16-bit recording of it holds
  uint32_t rate = 0;
  int channels = 0;
  size_t frames = 0;

  const char* Address() const { return reinterpret_cast<const char*>(image.data()); }
};

// `frames` frames of noise, 16-bit signed or 8-bit unsigned.
TestSound MakeNoiseSound(uint32_t rate, int channels, int bits, size_t frames, uint32_t seed = 1);

// A RIFF/WAVE PCM image of `data` (header + data + 32 spare bytes).
std::vector<uint8_t> WaveImageBytes(uint32_t rate, int channels, int bits, const std::vector<uint8_t>& data);

// Index of the first non-silent sample, or the size when all is silent.
size_t FirstSound(const std::vector<int16_t>& samples);
// Index just past the last non-silent sample (0 when all is silent).
size_t EndOfSound(const std::vector<int16_t>& samples);

// The 5 ms fade that continues `sound` from frame `from` (a loop), as
// recorded (16-bit samples).
std::vector<int16_t> FadeOf(const TestSound& sound, size_t from);

// How many samples of `recording`, from `start`, equal the sound's samples
// (repeated over and over when `repeat`, else once).
size_t MatchingRun(const std::vector<int16_t>& recording, size_t start, const TestSound& sound, bool repeat);

// A sink's monitor, where a recorder listens, misses the start of a sound
// when PulseAudio rewinds the sink for the new stream (the monitor has
// already passed on that stretch of silence): up to 25 ms with aplay in the
// same setup. So a recording may begin this far into the sound; from there
// on, every frame must be there, once and in order.
constexpr int kMonitorMissesAtMostMs = 30;

// Whether the recording holds `sound` once, whole and in order, from its
// first sound (less what the monitor may miss) and nothing after it: empty
// when it does, else what it holds instead.
std::string HeardOnceWhole(const std::vector<int16_t>& recording, const TestSound& sound);
// What a recorder missed of the sound (Recorder.h): how long the sound went
// on at a recording's sample without reaching the recording (0 for
// nothing), known to within `toleranceMs`.
struct RecordingHoles {
  std::function<double(size_t sample)> missedMsAt;
  double toleranceMs = 0;
};

// How many samples of `sound`, round and round, the recording holds from
// its first sound (less what the monitor may miss) on, unbroken but for
// the recorder's own `holes`: after one, the sound must go on exactly as
// far along as the time the recording missed (to within its tolerance), and
// what it missed is not counted. Where it breaks, `broke` (when given) says
// what the recording holds instead.
size_t LoopHeard(const std::vector<int16_t>& recording, const TestSound& sound, const RecordingHoles& holes = {},
                 std::string* broke = nullptr);

// What a recording holds from `at`, where it stopped matching the sound at
// the sound's sample `matched`: how much silence, and from which of the
// sound's samples it goes on after that (nothing when it is not the sound).
// Silence after which the sound goes on from `matched` itself is a gap: the
// sound arrived late, as on a machine too busy to feed it in time.
struct Difference {
  size_t silence = 0;
  std::optional<size_t> resumesAt;
  bool ended = false;  // nothing follows the silence
  bool IsGap(size_t matched) const { return silence > 0 && resumesAt == matched; }
  std::string Describe() const;
};
Difference DifferenceAt(const std::vector<int16_t>& recording, size_t at, const TestSound& sound, size_t matched);

// Empty when the recording's sound (at `rate`, `channels` interleaved)
// ends in a fade: its last millisecond before silence below 40 % of the
// level it had 20 to 40 ms before, as a fade falls; a sound cut off ends
// at its full level. Else what it holds instead.
std::string EndsInAFade(const std::vector<int16_t>& recording, uint32_t rate, int channels);

}  // namespace alsa_test
