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
  int16_t hertz = 0;         // what sounds: these whole hertz
  int64_t milliseconds = 0;  // 0: the step waits for a key
  TTGWave waveform = tgSquare;
  int16_t thousandths = 0;   // and these thousandths of a hertz above `hertz`
};

struct Plan {
  std::string title;
  int count = 0;  // steps in the programme, the ones skipped by --from too
  std::vector<PlannedStep> steps;
};

// The length of each step: the step's own, else `defaultMilliseconds`; its
// waveform likewise. `from` (1 to the number of steps) is the first to play.
Plan MakePlan(const Programme& programme, int64_t defaultMilliseconds, TTGWave defaultWaveform, int from);
// One step of it, `number` counted from 1: the window settles each step as
// it begins, from the minutes field and the waveform buttons.
PlannedStep PlanStep(const ProgrammeStep& step, int number, int64_t defaultMilliseconds, TTGWave defaultWaveform);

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

// The image a step loops, the same in the window, the tool's player and the
// export: three seconds of a whole-hertz tone in its waveform (whole cycles),
// repeated. A fractional frequency has whole cycles only in a longer image:
// the length, in tens of milliseconds (whole frames at every rate) from 3 s
// up to the generator's longest, whose whole cycles come nearest the
// frequency (880.5 Hz: 4 s, exact, as every one-decimal frequency; other
// decimals: the looped tone within 0.01 Hz but for 1 in 5000 frequencies,
// those a hundredth or so from a multiple of 1000 Hz, at most 0.015 Hz off).
constexpr int16_t kStepImageMilliseconds = 3000;
int16_t StepImageMilliseconds(const PlannedStep& step);
// Sets the generator up for the step: waveform, frequency, the image's
// length, looped. The next Play (or Prepare) builds the image.
void SetUpStep(TToneGen& generator, const PlannedStep& step);
// The settings a step's image is built from without a generator (the
// export): the run's `tone`, with what SetUpStep sets.
ToneSettings StepSettings(ToneSettings tone, const PlannedStep& step);
