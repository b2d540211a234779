#pragma once
// tonegen programme --export FILE: the export (export/ProgrammeExport.h)
// on the terminal: its notes and reasons on standard error, a progress bar
// there when it is a terminal, and the tool's stop signals, held by the
// caller (`stops`), ending it.
#include "cli/StopSignals.h"
#include "export/ProgrammeExport.h"
#include "programme/ProgrammePlan.h"
#include "tonegen/ToneSettings.h"

// The status is 0 when the file is in place, 1 when it could not be
// written, 2 for a plan or a format it cannot take; a stop signal (Ctrl-C,
// SIGTERM) abandons the file. Says why on standard error.
RunEnd ExportProgramme(const Plan& plan, const ToneSettings& tone, bool envelope, const ExportSettings& settings,
                       StopSignals& stops);
