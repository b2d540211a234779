#include "programme/ProgrammeRunner.h"

#include <algorithm>

namespace {

using std::chrono::milliseconds;

int64_t Ms(RunClock::duration d) { return std::chrono::duration_cast<milliseconds>(d).count(); }

// One run: the plan, the step playing and when it started and is due.
class Run {
 public:
  Run(const Plan& plan, RunIo& io, StepSound& sound, RunDisplay& display)
      : plan_(plan), io_(io), sound_(sound), display_(display) {}

  RunResult Go() {
    RunTime start = io_.Now();
    for (index_ = 0; index_ < plan_.steps.size(); ++index_) {
      const std::optional<RunOutcome> stopped = PlayStep(start);
      if (stopped) return End(*stopped);
    }
    sound_.Stop();
    return End(RunOutcome::kCompleted);
  }

 private:
  const PlannedStep& Step() const { return plan_.steps[index_]; }
  bool Timed() const { return Step().milliseconds > 0; }

  // Plays the current step from `start` (when it was due to begin); on its
  // end sets `start` to when the next one begins. Returns how the run was
  // stopped, if it was.
  std::optional<RunOutcome> PlayStep(RunTime& start) {
    begin_ = start;
    due_ = start + milliseconds(Step().milliseconds);
    if (auto failure = sound_.Start(Step())) {
      reason_ = *failure;
      return RunOutcome::kSoundFailed;
    }
    if (index_ == 0) {  // the clock starts with the first tone, once the device is open
      start = begin_ = io_.Now();
      due_ = start + milliseconds(Step().milliseconds);
    }
    display_.StepStarted(Status(io_.Now()));
    for (;;) {
      const RunTime now = io_.Now();
      if (Timed() && now >= due_) {
        start = due_;
        break;
      }
      const RunTime wake = Timed() ? std::min(due_, now + kUpdateInterval) : now + kUpdateInterval;
      const RunEvent event = io_.WaitUntil(wake);
      if (event == RunEvent::kTime) {
        if (auto failure = sound_.Failure()) {
          sound_.Stop();
          reason_ = *failure;
          return RunOutcome::kSoundFailed;
        }
        display_.Update(Status(io_.Now()));
      } else if (event == RunEvent::kNextStep) {
        start = io_.Now();
        break;
      } else if (event == RunEvent::kSuspend) {
        if (auto failure = Pause()) {
          reason_ = *failure;
          return RunOutcome::kSoundFailed;
        }
      } else {
        sound_.Stop();
        return event == RunEvent::kQuit        ? RunOutcome::kQuit
               : event == RunEvent::kTerminate ? RunOutcome::kTerminated
                                               : RunOutcome::kInterrupted;
      }
    }
    // The next step's tone takes over from this one when it starts, built
    // while this one still plays: no silence between them but the fade.
    return std::nullopt;
  }

  // Ctrl-Z: silence, the process stopped, and on its return the step goes on
  // where it was, its end moved by the time away.
  std::optional<std::string> Pause() {
    const RunTime stoppedAt = io_.Now();
    sound_.Stop();
    display_.Suspending();
    io_.Suspend();
    const RunClock::duration away = io_.Now() - stoppedAt;
    begin_ += away;
    due_ += away;
    if (auto failure = sound_.Start(Step())) return failure;
    display_.StepStarted(Status(io_.Now()));
    return std::nullopt;
  }

  RunStatus Status(RunTime now) const {
    RunStatus status{&Step(), plan_.count, std::max<int64_t>(0, Ms(now - begin_)), 0, 0, false};
    if (Timed()) status.stepLeft = std::clamp<int64_t>(Ms(due_ - now), 0, Step().milliseconds);
    status.programmeLeft = status.stepLeft;
    for (size_t i = index_; i < plan_.steps.size(); ++i) {
      if (i > index_) status.programmeLeft += plan_.steps[i].milliseconds;
      status.waitsAhead = status.waitsAhead || plan_.steps[i].milliseconds == 0;
    }
    return status;
  }

  RunResult End(RunOutcome outcome) {
    display_.Ended(outcome);
    return {outcome, reason_};
  }

  const Plan& plan_;
  RunIo& io_;
  StepSound& sound_;
  RunDisplay& display_;
  size_t index_ = 0;
  RunTime begin_, due_;
  std::string reason_;
};

}  // namespace

RunResult RunPlan(const Plan& plan, RunIo& io, StepSound& sound, RunDisplay& display) {
  return Run(plan, io, sound, display).Go();
}
