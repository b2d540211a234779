// The judge of a looping sound's recording: a stretch the recorder itself
// missed is passed over only when the sound goes on just as far along as
// the time missed; a player that loses or delays frames is still caught.
#include <gtest/gtest.h>

#include "TestSound.h"

namespace {

using alsa_test::RecordingHoles;
using alsa_test::TestSound;

constexpr size_t kSamplesPerMs = 96;  // 48000 Hz, two channels
constexpr size_t kLeadIn = 20 * kSamplesPerMs;

struct Case {
  const char* name;
  size_t cutMs;       // the recording lacks this much of the loop at 250 ms
  size_t silenceMs;   // ... and holds this much silence there instead
  double missedMs;    // what the recorder says it missed there
  size_t heardMs;     // what the judge must count
};

TEST(RecordingJudgeTest, PassesOverTheRecordersOwnHolesOnly) {
  const TestSound sound = alsa_test::MakeNoiseSound(48000, 2, 16, 9600);  // 200 ms
  const Case cases[] = {
      {"whole", 0, 0, 0, 600},
      {"a hole the recorder missed", 96, 0, 96, 504},
      {"a hole of more than a round", 296, 0, 296.5, 304},
      {"frames lost by the player", 96, 0, 0, 250},
      {"a hole shorter than the sound's jump", 96, 0, 60, 250},
      {"a gap where the recorder missed time", 0, 5, 5, 250},
      {"a quantum of silence in place of the sound", 5, 5, 5, 250},
  };
  for (const Case& c : cases) {
    std::vector<int16_t> rec(kLeadIn, 0);
    for (int round = 0; round < 3; ++round) rec.insert(rec.end(), sound.recorded.begin(), sound.recorded.end());
    const size_t at = kLeadIn + 250 * kSamplesPerMs;
    rec.erase(rec.begin() + long(at), rec.begin() + long(at + c.cutMs * kSamplesPerMs));
    rec.insert(rec.begin() + long(at), c.silenceMs * kSamplesPerMs, 0);
    rec.insert(rec.end(), 50 * kSamplesPerMs, 0);
    const RecordingHoles holes{[&](size_t i) { return i == at ? c.missedMs : 0.0; }, 5};
    std::string broke;
    EXPECT_EQ(alsa_test::LoopHeard(rec, sound, holes, &broke), c.heardMs * kSamplesPerMs) << c.name << ": " << broke;
  }
}

}  // namespace
