#include "cli/ProgrammeSource.h"

#include <cstring>

#include "cli/SmallFile.h"
#include "cli/ToneOptions.h"

std::string LoadProgramme(const std::string& path, Programme& programme) {
  const bool standardInput = path == "-";
  const std::string shown = standardInput ? "standard input" : Quoted(Printable(path));
  std::string text;
  if (const int error = ReadSmallFile(path, kMaxProgrammeFileBytes, text); error != 0)
    return "cannot read " + shown + ": " + std::strerror(error);
  if (text.size() > kMaxProgrammeFileBytes) return shown + " is larger than 1 MiB: not a programme file";
  if (const auto problem = ReadProgramme(text, programme))
    return (standardInput ? std::string("-") : Printable(path)) + ":" + std::to_string(problem->line) + ": " +
           problem->reason;
  return {};
}
