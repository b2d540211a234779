// A programme run on a manual clock: steps end on a grid counted from the
// start however late the run wakes, keys and signals end steps and runs,
// Ctrl-Z pauses, and a sound that cannot start ends the run with its reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "programme/ProgrammeRunner.h"
#include "programme/StatusLine.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::minutes;
using std::chrono::seconds;

// The manual clock. Every wait that times out wakes `lateness` late, as on a
// loaded machine; scripted keys and signals come at their times.
class ManualIo : public RunIo {
 public:
  struct Scripted {
    milliseconds at;  // from the start
    RunEvent event;
  };
  explicit ManualIo(std::deque<Scripted> script = {}) : script_(std::move(script)) {}

  RunTime Now() override { return now_; }
  RunEvent WaitUntil(RunTime until) override {
    ++waits;
    if (!script_.empty() && kStart + script_.front().at <= until) {
      now_ = std::max(now_, kStart + script_.front().at);
      const RunEvent event = script_.front().event;
      script_.pop_front();
      return event;
    }
    now_ = std::max(now_, until + Lateness());
    return RunEvent::kTime;
  }
  void Suspend() override { now_ += away; }
  void Advance(milliseconds time) { now_ += time; }
  milliseconds Elapsed() const { return std::chrono::duration_cast<milliseconds>(now_ - kStart); }

  static constexpr RunTime kStart = RunTime(std::chrono::hours(1000));
  milliseconds maxLate{0};  // each wake up to this late (seeded, repeatable)
  milliseconds stall{0};    // and every 97th wake this much later still
  milliseconds away{0};     // how long a Ctrl-Z keeps the process stopped
  int waits = 0;

 private:
  milliseconds Lateness() {
    seed_ = seed_ * 134775813u + 1;
    milliseconds late(maxLate.count() == 0 ? 0 : (seed_ >> 8) % (maxLate.count() + 1));
    if (waits % 97 == 0) late += stall;
    return late;
  }
  RunTime now_ = kStart;
  uint32_t seed_ = 1;
  std::deque<Scripted> script_;
};

// Notes each start and stop with the step and the time.
class RecordingSound : public StepSound {
 public:
  explicit RecordingSound(ManualIo& io) : io_(io) {}
  struct Call {
    bool start;
    int step;
    milliseconds at;
  };
  std::optional<std::string> Start(const PlannedStep& step) override {
    calls.push_back({true, step.number, io_.Elapsed()});
    if (calls.size() == 1) io_.Advance(firstStartTakes);  // opening the device
    playing_ = step.number;
    if (step.number == failAt) return "the device is gone";
    return std::nullopt;
  }
  void Stop() override { calls.push_back({false, playing_, io_.Elapsed()}); }
  std::optional<std::string> Failure() override {
    if (playing_ == failWhilePlaying && io_.Elapsed() >= failAfter) return "the server went away";
    return std::nullopt;
  }
  std::vector<milliseconds> StartsOf(int step) const {
    std::vector<milliseconds> at;
    for (const Call& c : calls)
      if (c.start && c.step == step) at.push_back(c.at);
    return at;
  }
  std::vector<Call> calls;
  int failAt = 0;
  int failWhilePlaying = 0;  // this step's tone stops on its own at failAfter
  milliseconds failAfter{0};
  milliseconds firstStartTakes{0};

 private:
  ManualIo& io_;
  int playing_ = 0;
};

class RecordingDisplay : public RunDisplay {
 public:
  void StepStarted(const RunStatus& status) override { started.push_back(Copy(status)); }
  void Update(const RunStatus& status) override {
    ++updates[status.step->number];
    last = Copy(status);
  }
  void Suspending() override { ++suspensions; }
  void Ended(RunOutcome outcome) override { ended.push_back(outcome); }

  struct Seen {
    int step;
    int64_t elapsed, stepLeft, programmeLeft;
    bool waitsAhead;
  };
  std::vector<Seen> started;
  Seen last{};
  std::map<int, int> updates;
  int suspensions = 0;
  std::vector<RunOutcome> ended;

 private:
  static Seen Copy(const RunStatus& s) { return {s.step->number, s.elapsed, s.stepLeft, s.programmeLeft, s.waitsAhead}; }
};

Plan Builtin(int64_t stepMs, int from = 1) { return MakePlan(BuiltinProgramme(), stepMs, tgSquare, from); }

TEST(ProgrammeRunnerTest, StepsStartOnTheGridOfAnHourHoweverLateTheRunWakes) {
  ManualIo io;
  io.maxLate = milliseconds(40);
  io.stall = seconds(2);
  RecordingSound sound(io);
  RecordingDisplay display;
  const RunResult result = RunPlan(Builtin(180000), io, sound, display);
  EXPECT_EQ(result.outcome, RunOutcome::kCompleted);
  for (int k = 0; k < 20; ++k) {
    const auto starts = sound.StartsOf(k + 1);
    ASSERT_EQ(starts.size(), 1u) << "step " << k + 1;
    // Due k x 3 minutes after the start: late by one wake at most, never
    // by the sum of the wakes before.
    EXPECT_GE(starts[0], minutes(3 * k)) << "step " << k + 1;
    EXPECT_LE(starts[0], minutes(3 * k) + seconds(2) + milliseconds(40)) << "step " << k + 1;
    // Redrawn a few times a second at most.
    EXPECT_LE(display.updates[k + 1], 180 * 4 + 1) << "step " << k + 1;
    EXPECT_GE(display.updates[k + 1], 180 * 2) << "step " << k + 1;
  }
  EXPECT_LE(io.Elapsed(), minutes(60) + seconds(2) + milliseconds(40));
  // Each step's tone takes over from the one before, with no stop between
  // them (a stop would leave a silence while the next tone is built); the
  // run ends in silence.
  ASSERT_EQ(sound.calls.size(), 21u);
  for (size_t i = 0; i < 20; ++i) EXPECT_TRUE(sound.calls[i].start) << "call " << i;
  EXPECT_FALSE(sound.calls.back().start);
  EXPECT_EQ(display.ended, std::vector<RunOutcome>{RunOutcome::kCompleted});
}

TEST(ProgrammeRunnerTest, TheClockStartsOnceTheFirstToneHasStarted) {
  ManualIo io;
  RecordingSound sound(io);
  sound.firstStartTakes = milliseconds(400);  // a slow device to open
  RecordingDisplay display;
  RunPlan(Builtin(180000, 18), io, sound, display);
  EXPECT_EQ(sound.StartsOf(19), std::vector<milliseconds>{milliseconds(180400)});
  EXPECT_EQ(sound.StartsOf(20), std::vector<milliseconds>{milliseconds(360400)});
  EXPECT_EQ(display.started[0].stepLeft, 180000);
}

TEST(ProgrammeRunnerTest, StatusCountsTheTimeLeftInTheStepAndTheProgramme) {
  Programme programme = BuiltinProgramme();
  programme.steps[2].milliseconds = 0;  // step 3 waits for a key
  ManualIo io({{milliseconds(360000 + 5000), RunEvent::kNextStep}});
  RecordingSound sound(io);
  RecordingDisplay display;
  RunPlan(MakePlan(programme, 180000, tgSquare, 1), io, sound, display);
  ASSERT_EQ(display.started.size(), 20u);
  EXPECT_EQ(display.started[0].stepLeft, 180000);
  EXPECT_EQ(display.started[0].programmeLeft, 19 * 180000);
  EXPECT_TRUE(display.started[0].waitsAhead);
  EXPECT_EQ(display.started[2].stepLeft, 0);
  EXPECT_EQ(display.started[2].programmeLeft, 17 * 180000);
  EXPECT_FALSE(display.started[3].waitsAhead);
  EXPECT_EQ(display.started[19].programmeLeft, 180000);
  EXPECT_EQ(sound.StartsOf(4)[0], milliseconds(365000));  // when the key came
}

struct KeyCase {
  const char* name;
  std::deque<ManualIo::Scripted> script;
  RunOutcome outcome;
  std::vector<int64_t> startsMs;  // of steps 1, 2, ... as far as they came
};

class ProgrammeRunnerKeyTest : public testing::TestWithParam<KeyCase> {};

TEST_P(ProgrammeRunnerKeyTest, EndsStepsAndRunsAtOnce) {
  ManualIo io(GetParam().script);
  RecordingSound sound(io);
  RecordingDisplay display;
  const RunResult result = RunPlan(Builtin(180000), io, sound, display);
  EXPECT_EQ(result.outcome, GetParam().outcome);
  std::vector<int64_t> starts;
  for (const auto& call : sound.calls)
    if (call.start) starts.push_back(call.at.count());
  EXPECT_EQ(starts, GetParam().startsMs);
  ASSERT_FALSE(sound.calls.empty());
  EXPECT_FALSE(sound.calls.back().start) << "the sound was left playing";
  EXPECT_EQ(display.ended, std::vector<RunOutcome>{GetParam().outcome});
}

const KeyCase kKeyCases[] = {
    // n 100 s into step 1: step 2 starts then and plays its full 3 minutes.
    {"NextThenQuit",
     {{milliseconds(100000), RunEvent::kNextStep}, {milliseconds(400000), RunEvent::kQuit}},
     RunOutcome::kQuit,
     {0, 100000, 280000}},
    {"CtrlC", {{milliseconds(200000), RunEvent::kInterrupt}}, RunOutcome::kInterrupted, {0, 180000}},
    {"Sigterm", {{milliseconds(0), RunEvent::kTerminate}}, RunOutcome::kTerminated, {0}},
};

INSTANTIATE_TEST_SUITE_P(Keys, ProgrammeRunnerKeyTest, testing::ValuesIn(kKeyCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ProgrammeRunnerTest, StepsOfNoMinutesWaitForTheKeyHoweverLong) {
  ManualIo io({{std::chrono::hours(5), RunEvent::kNextStep}, {std::chrono::hours(6), RunEvent::kQuit}});
  RecordingSound sound(io);
  RecordingDisplay display;
  EXPECT_EQ(RunPlan(Builtin(0), io, sound, display).outcome, RunOutcome::kQuit);
  EXPECT_EQ(sound.StartsOf(2), std::vector<milliseconds>{std::chrono::hours(5)});
  EXPECT_TRUE(sound.StartsOf(3).empty());
  EXPECT_EQ(display.last.step, 2);
  EXPECT_GE(display.last.elapsed, 3599000);  // shown counting up
}

TEST(ProgrammeRunnerTest, CtrlZPausesTheStepAndItsEndMovesOn) {
  ManualIo io({{milliseconds(60000), RunEvent::kSuspend}});
  io.away = seconds(500);
  RecordingSound sound(io);
  RecordingDisplay display;
  RunPlan(Builtin(180000, 19), io, sound, display);
  EXPECT_EQ(display.suspensions, 1);
  // Silent while stopped, the same step again on return, and the rest of
  // its three minutes after that.
  ASSERT_GE(sound.calls.size(), 3u);
  EXPECT_FALSE(sound.calls[1].start);
  EXPECT_EQ(sound.calls[1].at, milliseconds(60000));
  EXPECT_EQ(sound.StartsOf(19), (std::vector<milliseconds>{milliseconds(0), milliseconds(560000)}));
  EXPECT_EQ(sound.StartsOf(20), std::vector<milliseconds>{milliseconds(680000)});
  EXPECT_EQ(display.started.size(), 3u);
}

TEST(ProgrammeRunnerTest, ASoundThatCannotStartEndsTheRunWithItsReason) {
  ManualIo io;
  RecordingSound sound(io);
  sound.failAt = 3;
  RecordingDisplay display;
  const RunResult result = RunPlan(Builtin(1000), io, sound, display);
  EXPECT_EQ(result.outcome, RunOutcome::kSoundFailed);
  EXPECT_EQ(result.reason, "the device is gone");
  EXPECT_TRUE(sound.StartsOf(4).empty());
  EXPECT_EQ(display.started.size(), 2u);
}

TEST(ProgrammeRunnerTest, ASoundThatStopsOnItsOwnEndsTheRunWithinAnUpdate) {
  ManualIo io;
  RecordingSound sound(io);
  sound.failWhilePlaying = 2;
  sound.failAfter = milliseconds(61500);
  RecordingDisplay display;
  const RunResult result = RunPlan(Builtin(60000), io, sound, display);
  EXPECT_EQ(result.outcome, RunOutcome::kSoundFailed);
  EXPECT_EQ(result.reason, "the server went away");
  ASSERT_FALSE(sound.calls.empty());
  EXPECT_FALSE(sound.calls.back().start);  // stopped, so the volume can be given back
  EXPECT_LE(sound.calls.back().at, milliseconds(62000));
  EXPECT_TRUE(sound.StartsOf(3).empty());
}

RunStatus At(const PlannedStep& step, int64_t stepLeft, int64_t programmeLeft, bool waitsAhead = false,
             int64_t elapsed = 0) {
  return {&step, 20, elapsed, stepLeft, programmeLeft, waitsAhead};
}

TEST(StatusLineTest, ShowsTheStepItsFrequencyABarAndTheTimesLeft) {
  const Plan plan = Builtin(180000);
  const PlannedStep& fifth = plan.steps[4];
  EXPECT_EQ(StatusLineText(At(fifth, 90000, 16 * 180000 + 90000), 200),
            "step 5/20  2479,5 Hz.  [##########----------]  1:30 left  49:30 in all  n: next  q: quit");
  // Times count up to the whole second: 3:00 at the start, 0:01 at the end.
  EXPECT_EQ(StatusLineText(At(fifth, 180000, 180000), 200),
            "step 5/20  2479,5 Hz.  [--------------------]  3:00 left  3:00 in all  n: next  q: quit");
  EXPECT_EQ(StatusLineText(At(fifth, 1, 1, true), 200),
            "step 5/20  2479,5 Hz.  [###################-]  0:01 left  0:01 and the waits in all  n: next  q: quit");
  const Plan waiting = Builtin(0);
  EXPECT_EQ(StatusLineText(At(waiting.steps[19], 0, 0, true, 61500), 200),
            "step 20/20  152,2 Hz.  1:01 in  n or space: next step  0:00 and the waits in all  q: quit");
}

TEST(StatusLineTest, FitsAnyWidthWithoutWrapping) {
  const Plan plan = Builtin(180000);
  const RunStatus status = At(plan.steps[4], 90000, 16 * 180000 + 90000);
  EXPECT_EQ(StatusLineText(status, 60), "step 5/20  2479,5 Hz.  1:30 left  49:30 in all");
  EXPECT_EQ(StatusLineText(status, 30), "step 5/20  2479,5 Hz.  1:30 l");
  for (int width = 0; width < 120; ++width) {
    const size_t shown = StatusLineText(status, width).size();
    EXPECT_LT(shown, static_cast<size_t>(std::max(width, 1))) << "width " << width;
  }
}

TEST(StatusLineTest, PlainLinesSayTheStepOnce) {
  const Plan plan = MakePlan(BuiltinProgramme(), 0, tgSine, 1);
  EXPECT_EQ(StepLineText(At(plan.steps[0], 0, 0)), "step 1/20  9918 Hz.  sine  waits for a key\n");
  const Plan timed = Builtin(1200);
  EXPECT_EQ(StepLineText(At(timed.steps[19], 1200, 1200)), "step 20/20  152,2 Hz.  square  0:01.200\n");
}

}  // namespace
