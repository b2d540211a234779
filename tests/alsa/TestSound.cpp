#include "TestSound.h"

#include <algorithm>
#include <cstdlib>
#include <cmath>

#include "platform/sound/FadeOut.h"
#include "platform/sound/WaveImage.h"

namespace alsa_test {
namespace {

// Lowest byte first, as RIFF wants it: 36 in four bytes becomes 24 00 00 00 in hex.
void PutLe(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(value >> (8 * i)));
}
void PutTag(std::vector<uint8_t>& out, const char* tag) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(tag[i]));
}

}  // namespace

std::vector<uint8_t> WaveImageBytes(uint32_t rate, int channels, int bits, const std::vector<uint8_t>& data) {
  const uint32_t blockAlign = uint32_t(channels * bits / 8);
  std::vector<uint8_t> out;
  PutTag(out, "RIFF");
  // The RIFF size leaves out its own 8-byte header: 4 for WAVE, 24 for the fmt chunk and 8 for the
  // data header make 36, plus the samples. The spare bytes at the end are in neither this size nor
  // the data chunk's.
  PutLe(out, uint32_t(36 + data.size()), 4);
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  PutLe(out, 16, 4);
  PutLe(out, 1, 2);  // PCM
  PutLe(out, uint32_t(channels), 2);
  PutLe(out, rate, 4);
  PutLe(out, rate * blockAlign, 4);
  PutLe(out, blockAlign, 2);
  PutLe(out, uint32_t(bits), 2);
  PutTag(out, "data");
  PutLe(out, uint32_t(data.size()), 4);
  out.insert(out.end(), data.begin(), data.end());
  // Spare bytes hold silence, which is the midpoint 0x80 in unsigned 8-bit samples and 0 in signed
  // 16-bit ones.
  out.insert(out.end(), 32, bits == 8 ? 0x80 : 0x00);
  return out;
}

TestSound MakeNoiseSound(uint32_t rate, int channels, int bits, size_t frames, uint32_t seed) {
  TestSound sound;
  sound.rate = rate;
  sound.channels = channels;
  sound.frames = frames;
  std::vector<uint8_t> data;
  uint32_t state = seed;
  for (size_t i = 0; i < frames * size_t(channels); ++i) {
    state = state * 1664525u + 1013904223u;
    // The top byte is taken because the low bits of such a generator repeat after short periods.
    // The state wraps at 32 bits, so a seed gives the same sound on every run.
    const int draw = int(state >> 24);  // 0..255
    if (bits == 16) {
      // -25600..25600 in steps of 200, never 0.
      const int value = (draw < 128 ? draw - 128 : draw - 127) * 200;
      PutLe(data, uint32_t(uint16_t(int16_t(value))), 2);
      sound.recorded.push_back(int16_t(value));
    } else {
      const uint8_t value = draw == 128 ? 129 : uint8_t(draw);  // never the silence
      data.push_back(value);
      // Widened to 16 bits around the midpoint: 129 becomes 256, 0 becomes -32768 and 255 becomes
      // 32512.
      sound.recorded.push_back(int16_t((int(value) - 128) * 256));
    }
  }
  sound.image = WaveImageBytes(rate, channels, bits, data);
  return sound;
}

size_t FirstSound(const std::vector<int16_t>& samples) {
  size_t i = 0;
  while (i < samples.size() && samples[i] == 0) ++i;
  return i;
}

size_t EndOfSound(const std::vector<int16_t>& samples) {
  size_t end = samples.size();
  while (end > 0 && samples[end - 1] == 0) --end;
  return end;
}

size_t MatchingRun(const std::vector<int16_t>& recording, size_t start, const TestSound& sound, bool repeat) {
  const std::vector<int16_t>& expected = sound.recorded;
  size_t n = 0;
  // With `repeat` the sound must not be empty, as the index is taken modulo its size.
  while (start + n < recording.size() && (repeat || n < expected.size()) &&
         recording[start + n] == expected[n % expected.size()]) {
    ++n;
  }
  return n;
}

Difference DifferenceAt(const std::vector<int16_t>& recording, size_t at, const TestSound& sound, size_t matched) {
  Difference d;
  while (at + d.silence < recording.size() && recording[at + d.silence] == 0) ++d.silence;
  const size_t from = at + d.silence;
  // Up to 64 samples are compared, fewer near the recording's end; a single sample would match
  // noise in many places by chance.
  const size_t n = std::min<size_t>(64, recording.size() - from);
  d.ended = n == 0;
  if (d.ended) return d;
  const std::vector<int16_t>& expected = sound.recorded;
  auto resumesAt = [&](size_t k) {
    // The window must fit before the sound's end, which also keeps std::equal within bounds.
    return k + n <= expected.size() && std::equal(expected.begin() + long(k), expected.begin() + long(k + n),
                                                  recording.begin() + long(from));
  };
  // `matched` is tried before the search, so that in a sound that repeats itself a mere delay is
  // not reported as a jump to an earlier equal stretch.
  if (resumesAt(matched)) {
    d.resumesAt = matched;
    return d;
  }
  for (size_t k = 0; k < expected.size(); ++k) {
    if (resumesAt(k)) {
      d.resumesAt = k;
      break;
    }
  }
  return d;
}

namespace {

// `sound` from sample `k` on (round and round when `loop`).
TestSound From(const TestSound& sound, size_t k, bool loop) {
  // Only `recorded` is shifted in the copy; `image` and `frames` still describe the whole sound,
  // so the result serves for matching only.
  TestSound rest = sound;
  if (loop) {
    std::rotate(rest.recorded.begin(), rest.recorded.begin() + long(k % sound.recorded.size()), rest.recorded.end());
  } else {
    rest.recorded.erase(rest.recorded.begin(), rest.recorded.begin() + long(k));
  }
  return rest;
}

// The longest run of `sound` (from one of the samples a monitor may have
// missed) that the recording holds from its first sound, and its start in
// the sound (`start`).
size_t LongestRun(const std::vector<int16_t>& rec, const TestSound& sound, bool loop, size_t& start) {
  const size_t first = FirstSound(rec);
  const size_t channels = size_t(std::max(sound.channels, 1));
  // The latest start allowed, in samples: at 48000 Hz stereo, 30 ms is 1440 frames, or 2880
  // samples.
  const size_t most = FirstSound(sound.recorded) + sound.rate * kMonitorMissesAtMostMs / 1000 * channels;
  size_t best = 0;
  start = 0;
  // Stepping by whole frames keeps the left channel compared with the left.
  for (size_t k = 0; k <= most && k < sound.recorded.size() && first < rec.size(); k += channels) {
    if (rec[first] != sound.recorded[k]) continue;
    // A tone repeats itself: of the starts that match as far, the latest
    // is the right one (an earlier one runs out at the sound's end).
    const size_t run = MatchingRun(rec, first, From(sound, k, loop), loop);
    if (run >= best) best = run, start = k;
  }
  return best;
}

}  // namespace

std::string HeardOnceWhole(const std::vector<int16_t>& rec, const TestSound& sound) {
  const size_t first = FirstSound(rec);
  if (first == rec.size()) return "nothing was heard";
  size_t start = 0;
  const size_t run = LongestRun(rec, sound, false, start);
  if (run == 0) return "the recording does not start with the sound's first " + std::to_string(kMonitorMissesAtMostMs) + " ms";
  // The skipped start and the run must together reach the sound's last sample: of 96000 samples, a
  // recording that begins at 960 must match 95040.
  if (start + run != sound.recorded.size()) {
    return "the recording differs at sample " + std::to_string(start + run) + " of " +
           std::to_string(sound.recorded.size()) + ": " +
           DifferenceAt(rec, first + run, sound, start + run).Describe();
  }
  if (EndOfSound(rec) != first + run) return "sound after the end";
  return {};
}

namespace {

// Whether the recording, where it stopped matching the loop at the sound's
// sample `matched`, goes on further along the loop by just the time the
// recorder missed there.
bool IsRecorderHole(const Difference& d, double missedMs, size_t matched, const TestSound& sound, double toleranceMs) {
  // Silence in the recording rules a hole out, since missed time leaves no samples behind, and a
  // miss within the tolerance cannot be told from none.
  if (d.silence != 0 || !d.resumesAt || missedMs <= toleranceMs) return false;
  const size_t size = sound.recorded.size();
  const double samplesPerMs = sound.rate * static_cast<double>(std::max(sound.channels, 1)) / 1000;
  const double roundMs = static_cast<double>(size) / samplesPerMs;
  // Distance forward round the loop. With 200 ms rounds, a break at 50 ms that resumes at 146 ms
  // is 96 ms ahead.
  double aheadMs = static_cast<double>((*d.resumesAt + size - matched) % size) / samplesPerMs;
  // The position alone cannot show whole rounds missed, so the nearest number of them is added:
  // for 296.5 ms missed and 96 ms ahead, one round gives 296, within a 5 ms tolerance. For 60 ms
  // missed none is added, and 96 is refused.
  aheadMs += roundMs * std::max(0.0, std::round((missedMs - aheadMs) / roundMs));
  return std::abs(aheadMs - missedMs) <= toleranceMs;
}

}  // namespace

size_t LoopHeard(const std::vector<int16_t>& rec, const TestSound& sound, const RecordingHoles& holes,
                 std::string* broke) {
  size_t start = 0;
  size_t heard = LongestRun(rec, sound, true, start);
  const size_t size = sound.recorded.size();
  size_t at = FirstSound(rec) + heard;
  // From here `at` is the place in the recording and `matched` the place in the sound; both must
  // move together past each hole.
  size_t matched = (start + heard) % size;
  while (heard > 0 && at < rec.size()) {
    const Difference d = DifferenceAt(rec, at, sound, matched);
    const double missedMs = holes.missedMsAt ? holes.missedMsAt(at) : 0;
    if (!IsRecorderHole(d, missedMs, matched, sound, holes.toleranceMs)) {
      // A loop that was stopped and runs into trailing silence ends here too, so a filled `broke`
      // does not by itself mean failure; the count decides.
      if (broke != nullptr) {
        *broke = "at sample " + std::to_string(matched) + " of the sound, " + d.Describe() +
                 (missedMs > 0 ? " (the recording missed " + std::to_string(missedMs) + " ms there)" : "");
      }
      break;
    }
    // DifferenceAt has just matched at least one sample here, with no silence before it, so the
    // run is never empty and the loop moves on.
    const size_t run = MatchingRun(rec, at, From(sound, *d.resumesAt, true), true);
    heard += run;
    at += run;
    matched = (*d.resumesAt + run) % size;
  }
  return heard;
}

std::string Difference::Describe() const {
  std::string text = std::to_string(silence) + " samples of silence, then ";
  // Checked first, because `resumesAt` is also empty when the recording has ended.
  if (ended) return text + "the end of the recording";
  return text + (resumesAt ? "the sound from its sample " + std::to_string(*resumesAt) : "something else");
}

std::vector<int16_t> FadeOf(const TestSound& sound, size_t from) {
  const auto wave = platform::sound::ParseWaveImage(sound.image.data());
  const std::vector<uint8_t> bytes =
      platform::sound::MakeFadeOut(*wave, from, true, platform::sound::FadeOutFrames(*wave));
  std::vector<int16_t> samples;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) samples.push_back(int16_t(bytes[i] | bytes[i + 1] << 8));
  return samples;
}

static int Peak(const std::vector<int16_t>& samples, size_t from, size_t to) {
  int peak = 0;
  for (size_t i = from; i < to; ++i) peak = std::max(peak, std::abs(int(samples[i])));
  return peak;
}

// Empty when the recording's sound ends in a fade: its last millisecond
// before silence well below the level it had 20 ms before; else what it
// holds.
std::string EndsInAFade(const std::vector<int16_t>& rec, uint32_t rate, int channels) {
  const size_t end = alsa_test::EndOfSound(rec);
  const size_t ms = rate / 1000 * size_t(channels);
  if (end < 40 * ms) return "no sound heard";
  const int level = Peak(rec, end - 40 * ms, end - 20 * ms);
  const int last = Peak(rec, end - ms, end);
  if (level < 1000) return "no steady sound before the end (peak " + std::to_string(level) + ")";
  if (last * 10 > level * 4) {
    return "ends at " + std::to_string(last * 100 / level) + " % of its level (peak " + std::to_string(level) + ")";
  }
  return "";
}

}  // namespace alsa_test
