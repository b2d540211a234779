#pragma once
// What a programme run plays, settled: the steps from the first one asked
// for, each with its length and waveform (its own, or the run's defaults),
// and how a step sets up the generator. Shared by the list, the terminal
// player and the export.
#include <cstdint>
#include <string>
#include <vector>

#include "programme/Programme.h"
#include "tonegen/ToneGen.h"
#include "tonegen/ToneSettings.h"

struct PlannedStep {
  int number = 0;            // in the programme, from 1
  std::string dialog;        // the frequency as the dialog writes it: "2479,5 Hz."
  std::string frequency;     // nominal Hz with a decimal point: "2479.5"
  int16_t hertz = 0;         // what sounds
  int64_t milliseconds = 0;  // 0: the step waits for a key
  TTGWave waveform = tgSquare;
};

struct Plan {
  std::string title;
  int count = 0;  // steps in the programme, the ones skipped by --from too
  std::vector<PlannedStep> steps;
};

// The length of each step: the step's own, else `defaultMilliseconds`; its
// waveform likewise. `from` (1 to the number of steps) is the first to play.
Plan MakePlan(const Programme& programme, int64_t defaultMilliseconds, TTGWave defaultWaveform, int from);

// The sum of the timed steps, and whether any step waits for a key.
int64_t TimedMilliseconds(const Plan& plan);
bool AnyStepWaits(const Plan& plan);

// Milliseconds as a clock reads: "3:00", "1:00:00", "0:00.600".
std::string ClockText(int64_t milliseconds);

// How a run or an export ended: the exit status, and the stop signal that
// ended it (0 if none), to end the process by once all is cleaned up.
struct RunEnd {
  int status = 0;
  int signal = 0;
};

// The image a step loops, as the window sets it: three seconds of its
// whole hertz in its waveform, repeated.
constexpr int16_t kStepImageMilliseconds = 3000;
void SetUpStep(TToneGen& generator, const PlannedStep& step);
// The settings a step's image is built from without a generator (the
// export): the run's `tone`, with what SetUpStep sets.
ToneSettings StepSettings(ToneSettings tone, const PlannedStep& step);
