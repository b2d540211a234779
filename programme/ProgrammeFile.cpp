#include "programme/ProgrammeFile.h"

#include <cstring>

#include "platform/SmallFile.h"

std::optional<ProgrammeFileError> LoadProgrammeFile(const std::string& path, Programme& programme) {
  std::string text;
  if (const int error = ReadSmallFile(path, kMaxProgrammeFileBytes, text); error != 0)
    return ProgrammeFileError{ProgrammeFileError::Kind::kUnreadable, 0, std::strerror(error)};
  if (text.size() > kMaxProgrammeFileBytes) return ProgrammeFileError{ProgrammeFileError::Kind::kTooLarge, 0, {}};
  if (const auto problem = ReadProgramme(text, programme))
    return ProgrammeFileError{ProgrammeFileError::Kind::kBadLine, problem->line, problem->reason};
  return std::nullopt;
}
