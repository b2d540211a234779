#pragma once
// Plays a programme on the sound device, from a terminal or not (see
// ProgrammeRunner.h for the timing, RunDisplays.h for what it shows).
#include <string>

#include "programme/ProgrammePlan.h"
#include "tonegen/ToneGen.h"

// Holds the pause (SIGTSTP, SIGCONT) back for the run's terminal and
// installs the sound device. Call it with the stop signals held
// (StopSignals), before the generator that plays is created.
void PrepareSoundDevice(const std::string& device);

// Plays the plan with `generator`, set up with the run's tone options;
// `envelope` shapes each step's image. A stop signal's end is for
// EndBySignal once the generator is gone.
RunEnd PlayProgramme(const Plan& plan, TToneGen& generator, bool envelope);
