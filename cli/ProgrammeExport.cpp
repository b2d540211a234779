#include "cli/ProgrammeExport.h"

#include <cstdio>

int ExportProgramme(const Plan&, TToneGen&, bool, const ExportSettings&) {
  std::fputs("tonegen: export not written yet\n", stderr);
  return 1;
}
