#pragma once
// The texts a programme run shows: the status line a terminal redraws in
// place, and the plain line per step written where there is no terminal.
#include <string>

#include "programme/ProgrammeRunner.h"

// The status line, at most `width` - 1 columns (so the cursor stays on the
// line): the step, its frequency, a progress bar, the time left in the step
// and in the programme, and the keys; the less needed parts give way first.
std::string StatusLineText(const RunStatus& status, int width);

// "step 5/20  2479,5 Hz.  square  3:00", ending in a newline.
std::string StepLineText(const RunStatus& status);
