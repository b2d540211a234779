#pragma once
// tonegen programme --export FILE: the whole programme as one audio file.
#include <string>

#include "cli/ProgrammePlan.h"
#include "tonegen/ToneGen.h"

struct ExportSettings {
  std::string path;
  int flacLevel = 5;
};

// Writes the plan's steps to the file; returns the exit status (0 done, 1
// the file could not be written, 2 a plan or format it cannot take), after
// saying why on standard error.
int ExportProgramme(const Plan& plan, TToneGen& generator, bool envelope, const ExportSettings& settings);
