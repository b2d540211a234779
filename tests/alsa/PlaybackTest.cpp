// The sound player against the private server: what reaches the sink's
// monitor must be the image's samples, bit for bit.
//
// A recording is only as good as the machine's timing: when the machine is
// too busy to feed the sound in time, the sound has a gap, and the player
// recovers from an underrun if the server reports one (it may not: it can
// run dry and take the late samples without a word). Such an attempt, and
// only such a one (the player's underrun count says so, or the recording
// has silence after which the sound or its fade goes on where it stopped),
// is tried again, at most five times. Lost, changed or doubled samples fail at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <thread>

#include "PulseServer.h"
#include "Recorder.h"
#include "TestSound.h"
#include "platform/alsa/AlsaMultimedia.h"
#include "platform/alsa/Diagnostics.h"
#include "platform/alsa/FadeOut.h"
#include "platform/alsa/WaveImage.h"

namespace {

using alsa_test::DifferenceAt;
using alsa_test::EndOfSound;
using alsa_test::FirstSound;
using alsa_test::MatchingRun;
using alsa_test::PulseServer;
using alsa_test::Recorder;
using alsa_test::Sink;
using alsa_test::TestSound;
using testing::AssertionFailure;
using testing::AssertionResult;
using testing::AssertionSuccess;
using Clock = std::chrono::steady_clock;
using Recording = std::vector<int16_t>;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }
void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Stops the sound when an attempt ends, whichever way, as the owner of an
// image does before freeing it.
class StopAtEnd {
 public:
  explicit StopAtEnd(platform::MultimediaBackend& backend) : backend_(backend) {}
  ~StopAtEnd() { backend_.PlaySound(nullptr, nullptr, 0); }

 private:
  platform::MultimediaBackend& backend_;
};

// Whether the current attempt's recording showed the sound late (see Differs
// and NoteLateAfterLoop).
bool g_gapHeard = false;

// Runs `attempt` again while it fails after an underrun or a gap (the sound
// came late).
AssertionResult WithRetriesWhenLate(const std::function<AssertionResult()>& attempt) {
  for (int tries = 1;; ++tries) {
    const unsigned long underruns = platform::alsa::UnderrunCount();
    g_gapHeard = false;
    AssertionResult result = attempt();
    const unsigned long counted = platform::alsa::UnderrunCount() - underruns;
    if (result || tries == 5 || (counted == 0 && !g_gapHeard)) return result;
    std::printf("[ retry ] sound late during attempt %d (%lu underruns): %s\n", tries, counted, result.message());
  }
}

// The failure of a recording that stops matching `sound` at `at`, after
// `matched` of its samples (counted on over the loop points of a looping
// sound), saying what it holds instead; notes a gap.
AssertionResult Differs(const Recording& rec, size_t at, const TestSound& sound, size_t matched, const char* what) {
  const size_t sample = matched % sound.recorded.size();
  const alsa_test::Difference difference = DifferenceAt(rec, at, sound, sample);
  if (difference.IsGap(sample)) g_gapHeard = true;
  return AssertionFailure() << what << " differs at sample " << matched << " of " << sound.recorded.size() << ": "
                            << difference.Describe();
}

// The sound, once, from the first sound in the recording, and then silence.
AssertionResult HeardOnceExactly(const Recording& rec, const TestSound& sound) {
  const size_t first = FirstSound(rec);
  if (first == rec.size()) return AssertionFailure() << "nothing was heard";
  const size_t run = MatchingRun(rec, first, sound, false);
  if (run != sound.recorded.size()) return Differs(rec, first + run, sound, run, "the recording");
  if (EndOfSound(rec) != first + run) {
    return AssertionFailure() << "sound after the image's end, up to sample " << EndOfSound(rec) - first;
  }
  return AssertionSuccess();
}

// What a recording holds of the fade that continues the looping `sound`
// from frame `from` (the player's own fade, as its sink records it).
Recording FadeOf(const TestSound& sound, size_t from) {
  const auto wave = platform::alsa::ParseWaveImage(sound.image.data());
  const std::vector<uint8_t> bytes =
      platform::alsa::MakeFadeOut(*wave, from, true, platform::alsa::FadeOutFrames(*wave));
  Recording fade;
  for (size_t i = 0; i < bytes.size(); i += wave->bitsPerSample / 8) {
    fade.push_back(wave->bitsPerSample == 16 ? int16_t(bytes[i] | bytes[i + 1] << 8) : int16_t((bytes[i] - 128) * 256));
  }
  return fade;
}

// Where the fade of the looping `sound` starts in the recording, heard
// exactly after the sound itself (which matched from `first` for `run`
// samples; a fade's first samples may equal the sound's by chance), or
// nothing when no exact fade follows it.
std::optional<size_t> FadeStart(const Recording& rec, size_t first, size_t run, const TestSound& sound) {
  const size_t channels = size_t(sound.channels);
  const size_t last = run / channels;
  for (size_t frame = last + 1; frame-- > 0 && last - frame <= 4;) {
    const Recording fade = FadeOf(sound, frame % sound.frames);
    const size_t at = first + frame * channels;
    if (at + fade.size() <= rec.size() && std::equal(fade.begin(), fade.end(), rec.begin() + long(at))) return at;
  }
  return std::nullopt;
}

// Whether `expected` is heard from `at` with one stretch of silence inside
// it or before it, and the rest in order after that: late but whole.
bool HeardWithAGap(const Recording& rec, size_t at, const Recording& expected) {
  size_t heard = 0;
  while (heard < expected.size() && at + heard < rec.size() && rec[at + heard] == expected[heard]) ++heard;
  size_t silence = 0;
  while (at + heard + silence < rec.size() && rec[at + heard + silence] == 0) ++silence;
  const size_t rest = std::min<size_t>(64, expected.size() - heard);
  const size_t from = at + heard + silence;
  return silence > 0 && rest > 0 && from + rest <= rec.size() &&
         std::equal(expected.begin() + long(heard), expected.begin() + long(heard + rest), rec.begin() + long(from));
}

// Notes a gap where the looping `sound`, heard from `first`, stopped
// matching after `run` samples: the loop went on after silence, or its fade
// came late (after silence, or with silence inside it). What the test
// expects after the loop (its fade, the next sound) is then elsewhere.
void NoteLateAfterLoop(const Recording& rec, size_t first, size_t run, const TestSound& sound) {
  const size_t sample = run % sound.recorded.size();
  if (DifferenceAt(rec, first + run, sound, sample).IsGap(sample)) g_gapHeard = true;
  const size_t channels = size_t(sound.channels);
  const size_t last = run / channels;
  for (size_t frame = last + 1; frame-- > 0 && last - frame <= 4;) {
    if (HeardWithAGap(rec, first + frame * channels, FadeOf(sound, frame % sound.frames))) g_gapHeard = true;
  }
}

struct Format {
  const char* name;
  Sink sink;
  int bits;
};
void PrintTo(const Format& format, std::ostream* out) { *out << format.name; }

class PlaybackTest : public testing::TestWithParam<Format> {
 protected:
  void SetUp() override { PulseServer::Get().UseSink(GetParam().sink); }
  TestSound Sound(int ms, uint32_t seed = 1, int bits = 0) const {
    const Sink& sink = GetParam().sink;
    return alsa_test::MakeNoiseSound(sink.rate, sink.channels, bits != 0 ? bits : GetParam().bits,
                                     sink.rate * ms / 1000, seed);
  }
  size_t FadeSamples() const { return GetParam().sink.rate * 5 / 1000 * GetParam().sink.channels; }

  // The looping sound from the first sound in the recording, at least three
  // times round, then at most the fade (never louder than the sound it
  // continues), then silence. Returns the samples of the loop in `run`.
  AssertionResult HeardLoopThenFade(const Recording& rec, const TestSound& sound, size_t& run) const {
    const size_t first = FirstSound(rec);
    if (first == rec.size()) return AssertionFailure() << "nothing was heard";
    run = MatchingRun(rec, first, sound, true);
    const size_t loopPoints = run / sound.recorded.size();
    if (loopPoints < 3) {
      // Ended by its fade all the same: the loop started late, on a busy machine.
      if (FadeStart(rec, first, run, sound)) g_gapHeard = true;
      NoteLateAfterLoop(rec, first, run, sound);
      return Differs(rec, first + run, sound, run, "the loop");
    }
    NoteLateAfterLoop(rec, first, run, sound);
    const size_t fadeEnd = std::min(rec.size(), first + run + FadeSamples());
    for (size_t i = first + run; i < fadeEnd; ++i) {
      const int16_t original = sound.recorded[(i - first) % sound.recorded.size()];
      if (std::abs(int{rec[i]}) > std::abs(int{original})) {
        return AssertionFailure() << "fade sample " << i - first - run << " louder than the sound";
      }
    }
    if (EndOfSound(rec) > fadeEnd) return AssertionFailure() << "sound after the fade";
    return AssertionSuccess();
  }

  platform::alsa::AlsaMultimedia backend_;
};

TEST_P(PlaybackTest, PlaysOnceAndReturnsWhenTheSoundHasEnded) {
  const TestSound sound = Sound(300);
  const std::vector<uint8_t> image = sound.image;
  EXPECT_TRUE(WithRetriesWhenLate([&]() -> AssertionResult {
    StopAtEnd stop(backend_);
    Recorder recorder(GetParam().sink);
    const auto start = Clock::now();
    if (backend_.PlaySound(sound.Address(), nullptr, SND_MEMORY) != 1) return AssertionFailure() << "not played";
    const double took = Seconds(Clock::now() - start);
    if (took < 0.3 - 0.01 || took > 0.3 + 1.0) return AssertionFailure() << "returned after " << took << " s";
    return HeardOnceExactly(recorder.Finish(), sound);
  }));
  EXPECT_EQ(sound.image, image);
}

TEST_P(PlaybackTest, PlaysInTheBackgroundAndReturnsAtOnce) {
  const TestSound sound = Sound(500);
  EXPECT_TRUE(WithRetriesWhenLate([&]() -> AssertionResult {
    StopAtEnd stop(backend_);
    Recorder recorder(GetParam().sink);
    if (backend_.PlaySound(sound.Address(), nullptr, SND_MEMORY | SND_ASYNC) != 1) {
      return AssertionFailure() << "not played";
    }
    const auto returned = Clock::now();
    Sleep(600);
    const Recording rec = recorder.Finish();
    if (AssertionResult heard = HeardOnceExactly(rec, sound); !heard) return heard;
    // Returned while most of the sound was still to come (the time to open
    // the device the first time in a process does not count against it).
    const double early = Seconds(recorder.ArrivalOf(EndOfSound(rec) - 1) - returned);
    if (early < 0.3) return AssertionFailure() << "returned only " << early << " s before the sound ended";
    return AssertionSuccess();
  }));
}

TEST_P(PlaybackTest, LoopsWithoutAGapUntilStoppedThenFadesOut) {
  const TestSound sound = Sound(100);
  size_t run = 0;
  EXPECT_TRUE(WithRetriesWhenLate([&]() -> AssertionResult {
    StopAtEnd stop(backend_);
    Recorder recorder(GetParam().sink);
    if (backend_.PlaySound(sound.Address(), nullptr, SND_MEMORY | SND_ASYNC | SND_LOOP) != 1) {
      return AssertionFailure() << "not played";
    }
    Sleep(550);
    backend_.PlaySound(nullptr, nullptr, 0);
    return HeardLoopThenFade(recorder.Finish(), sound, run);
  }));
  std::printf("[ loop ] %s: %zu loop points bit-exact, %zu samples in all\n", GetParam().name,
              run / sound.recorded.size(), run);
}

TEST_P(PlaybackTest, StartingASoundEndsTheOneBefore) {
  const TestSound first = Sound(100, 1);
  const TestSound second = Sound(150, 2);
  EXPECT_TRUE(WithRetriesWhenLate([&]() -> AssertionResult {
    StopAtEnd stop(backend_);
    Recorder recorder(GetParam().sink);
    backend_.PlaySound(first.Address(), nullptr, SND_MEMORY | SND_ASYNC | SND_LOOP);
    Sleep(250);
    if (backend_.PlaySound(second.Address(), nullptr, SND_MEMORY) != 1) return AssertionFailure() << "not played";
    const Recording rec = recorder.Finish();
    // The first sound and its fade, silence, then the second in full.
    const size_t start = FirstSound(rec);
    const size_t run = start == rec.size() ? 0 : MatchingRun(rec, start, first, true);
    if (run < first.recorded.size()) return Differs(rec, start + run, first, run, "the first sound");
    NoteLateAfterLoop(rec, start, run, first);
    const size_t afterFade = std::min(rec.size(), start + run + FadeSamples());
    return HeardOnceExactly(Recording(rec.begin() + long(afterFade), rec.end()), second);
  }));
}

// A looping sound stopped and the next one started at once, as the
// programme's steps do: in the same format (the next sound takes the stream
// over) and in the other sample width (it opens a stream of its own). The
// first sound, then its fade exactly, then the next one whole from its
// first frame; nothing overlaps and nothing follows.
TEST_P(PlaybackTest, AfterAStopTheFadeIsHeardThenTheNextSoundFromItsStart) {
  const TestSound first = Sound(100, 1);
  for (const int nextBits : {GetParam().bits, GetParam().bits == 16 ? 8 : 16}) {
    SCOPED_TRACE(testing::Message() << "next sound " << nextBits << "-bit");
    const TestSound next = Sound(60, 2, nextBits);
    EXPECT_TRUE(WithRetriesWhenLate([&]() -> AssertionResult {
      StopAtEnd stop(backend_);
      Recorder recorder(GetParam().sink);
      backend_.PlaySound(first.Address(), nullptr, SND_MEMORY | SND_ASYNC | SND_LOOP);
      Sleep(250);
      backend_.PlaySound(nullptr, nullptr, 0);
      if (backend_.PlaySound(next.Address(), nullptr, SND_MEMORY) != 1) return AssertionFailure() << "not played";
      const Recording rec = recorder.Finish();
      const size_t start = FirstSound(rec);
      const size_t run = start == rec.size() ? 0 : MatchingRun(rec, start, first, true);
      if (run < first.recorded.size()) return Differs(rec, start + run, first, run, "the first sound");
      NoteLateAfterLoop(rec, start, run, first);
      const std::optional<size_t> fade = FadeStart(rec, start, run, first);
      if (!fade) return AssertionFailure() << "no exact fade after the first sound's sample " << run;
      return HeardOnceExactly(Recording(rec.begin() + long(*fade + FadeSamples()), rec.end()), next);
    }));
  }
}

// A sound heard to its end, and a short next one (less than the queue)
// once the stream has run dry: at once, and a while later. The next one is
// heard whole, and the dry stream counts as no underrun.
TEST_P(PlaybackTest, ASoundAfterOneHeardToItsEndIsHeardWhole) {
  const TestSound first = Sound(50, 1);
  const TestSound next = Sound(20, 2);
  for (const int laterMs : {0, 150}) {
    SCOPED_TRACE(testing::Message() << laterMs << " ms later");
    EXPECT_TRUE(WithRetriesWhenLate([&]() -> AssertionResult {
      StopAtEnd stop(backend_);
      Recorder recorder(GetParam().sink);
      const unsigned long underruns = platform::alsa::UnderrunCount();
      backend_.PlaySound(first.Address(), nullptr, SND_MEMORY);
      Sleep(laterMs);
      if (backend_.PlaySound(next.Address(), nullptr, SND_MEMORY) != 1) return AssertionFailure() << "not played";
      const Recording rec = recorder.Finish();
      if (platform::alsa::UnderrunCount() != underruns) return AssertionFailure() << "an underrun was counted";
      const size_t start = FirstSound(rec);
      const size_t run = start == rec.size() ? 0 : MatchingRun(rec, start, first, false);
      if (run != first.recorded.size()) return Differs(rec, start + run, first, run, "the first sound");
      return HeardOnceExactly(Recording(rec.begin() + long(start + run), rec.end()), next);
    }));
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, PlaybackTest,
                         testing::Values(Format{"Mono16At96k", alsa_test::kMono96k, 16},
                                         Format{"Stereo16At44k", alsa_test::kStereo44k, 16},
                                         Format{"Mono8At44k", alsa_test::kMono44k, 8},
                                         Format{"Stereo8At96k", alsa_test::kStereo96k, 8}),
                         [](const auto& info) { return std::string(info.param.name); });

// How soon a stop is heard: from the stop call to the arrival of the last
// sound in the recording, an upper bound that includes parec's own latency
// of a few milliseconds.
TEST(StopTest, SilencesWellWithin50Milliseconds) {
  const Sink sink = alsa_test::kMono96k;
  PulseServer::Get().UseSink(sink);
  platform::alsa::AlsaMultimedia backend;
  const TestSound sound = alsa_test::MakeNoiseSound(sink.rate, sink.channels, 16, sink.rate / 5);
  double stopCall = 0, stopDelay = 0, startDelay = 0;
  EXPECT_TRUE(WithRetriesWhenLate([&]() -> AssertionResult {
    StopAtEnd stop(backend);
    Recorder recorder(sink);
    const auto starting = Clock::now();
    backend.PlaySound(sound.Address(), nullptr, SND_MEMORY | SND_ASYNC | SND_LOOP);
    Sleep(500);
    const auto stopping = Clock::now();
    backend.PlaySound(nullptr, nullptr, 0);
    stopCall = Seconds(Clock::now() - stopping);
    const Recording rec = recorder.Finish();
    const size_t first = FirstSound(rec);
    if (first == rec.size()) return AssertionFailure() << "nothing was heard";
    startDelay = Seconds(recorder.ArrivalOf(first) - starting);
    stopDelay = Seconds(recorder.ArrivalOf(EndOfSound(rec) - 1) - stopping);
    if (stopDelay >= 0.05) return AssertionFailure() << "sound until " << stopDelay * 1000 << " ms after the stop";
    return AssertionSuccess();
  }));
  std::printf("[ stop ] stop call returned in %.1f ms; last sound (end of the fade) recorded %.1f ms after the "
              "stop call; first sound %.1f ms after the start call\n",
              stopCall * 1000, stopDelay * 1000, startDelay * 1000);
  EXPECT_LT(stopCall, 0.05);
}

}  // namespace
