#include "cli/ProgrammeSource.h"

#include "cli/ToneOptions.h"
#include "programme/ProgrammeFile.h"

std::string LoadProgramme(const std::string& path, Programme& programme) {
  const auto problem = LoadProgrammeFile(path, programme);
  if (!problem) return {};
  const bool standardInput = path == "-";
  const std::string shown = standardInput ? "standard input" : Quoted(Printable(path));
  switch (problem->kind) {
    case ProgrammeFileError::Kind::kUnreadable:
      return "cannot read " + shown + ": " + problem->reason;
    case ProgrammeFileError::Kind::kTooLarge:
      return shown + " is larger than 1 MiB: not a programme file";
    case ProgrammeFileError::Kind::kBadLine:
      break;
  }
  return (standardInput ? std::string("-") : Printable(path)) + ":" + std::to_string(problem->line) + ": " +
         problem->reason;
}
