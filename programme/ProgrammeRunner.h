#pragma once
// The run of a programme: each step loops its tone until its time is up, a
// key ends it, or the run is stopped. The clock, the keys and signals, the
// sound and the display are interfaces, so that tests can drive a whole run
// with a manual clock.
//
// Timing: step k's end is the run's start (when the first step's tone has
// been handed to the open device) plus the lengths of steps 1 to k,
// taken from where the previous step was due to end, never from when the
// program got round to it, so late wake-ups on a loaded machine do not add
// up. A step ended by a key (or one that waits for a key, 0 minutes) ends
// when the key comes, and the next steps count their full lengths from
// there. A suspended run (Ctrl-Z) is paused: its steps end that much later.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "programme/ProgrammePlan.h"

using RunClock = std::chrono::steady_clock;  // CLOCK_MONOTONIC
using RunTime = RunClock::time_point;

enum class RunEvent {
  kTime,       // the time waited for has come
  kNextStep,   // n or space
  kQuit,       // q
  kInterrupt,  // SIGINT (Ctrl-C), SIGHUP or SIGQUIT
  kTerminate,  // SIGTERM
  kSuspend,    // SIGTSTP (Ctrl-Z)
};

// The clock and what the run waits for.
class RunIo {
 public:
  virtual ~RunIo() = default;
  virtual RunTime Now() = 0;
  // Waits until `until` or the next key or signal, whichever comes first.
  virtual RunEvent WaitUntil(RunTime until) = 0;
  // Stops the process until it is continued, the terminal given back to
  // the shell meanwhile.
  virtual void Suspend() = 0;
};

// The sound of a step: its tone looping until stopped.
class StepSound {
 public:
  virtual ~StepSound() = default;
  // Starts the step's tone, ending the one before if it still plays; the
  // reason when the sound device cannot play it.
  virtual std::optional<std::string> Start(const PlannedStep& step) = 0;
  virtual void Stop() = 0;
  // Why the tone stopped playing on its own (the device failed, the sound
  // server went away); asked a few times a second while a step plays.
  virtual std::optional<std::string> Failure() { return std::nullopt; }
};

// What the display shows at a moment of the run.
struct RunStatus {
  const PlannedStep* step = nullptr;
  int count = 0;              // steps in the programme
  int64_t elapsed = 0;        // ms into the step
  int64_t stepLeft = 0;       // ms left in the step (0 when it waits for a key)
  int64_t programmeLeft = 0;  // ms left in the timed steps, this one's rest included
  bool waitsAhead = false;    // a step from this one on waits for a key
};

enum class RunOutcome { kCompleted, kQuit, kInterrupted, kTerminated, kSoundFailed };

class RunDisplay {
 public:
  virtual ~RunDisplay() = default;
  virtual void StepStarted(const RunStatus& status) = 0;
  virtual void Update(const RunStatus& status) = 0;  // a few times a second
  virtual void Suspending() = 0;  // the terminal goes back to the shell
  virtual void Ended(RunOutcome outcome) = 0;
};

// How often the display is updated while a step plays.
constexpr std::chrono::milliseconds kUpdateInterval{250};

struct RunResult {
  RunOutcome outcome = RunOutcome::kCompleted;
  std::string reason;  // why the sound failed
};

RunResult RunPlan(const Plan& plan, RunIo& io, StepSound& sound, RunDisplay& display);
