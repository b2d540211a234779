#pragma once
// tonegen programme --export FILE: the whole programme as one audio file,
// in the format its extension names, instead of playing it. Each step is
// its image looped (see ExportSink.h for how steps end and join); the
// file's length is exactly the sum of the steps, step k starting at the
// sum of the steps before it, rounded to the frame.
#include <string>

#include "programme/ProgrammePlan.h"
#include "tonegen/ToneGen.h"

struct ExportSettings {
  std::string path;
  int flacLevel = 5;
};

// Writes the plan's steps with `generator` (set up with the tone options;
// `envelope` shapes each image). The status is 0 when the file is in
// place, 1 when it could not be written, 2 for a plan or a format it cannot
// take; a stop signal (Ctrl-C, SIGTERM) abandons the file. Says why on
// standard error.
RunEnd ExportProgramme(const Plan& plan, TToneGen& generator, bool envelope, const ExportSettings& settings);

// The frames of each step at `rate`: step k ends at the sum of the steps up
// to k, rounded to the nearest frame, so no rounding adds up.
std::vector<uint64_t> StepFrames(const Plan& plan, uint32_t rate);
