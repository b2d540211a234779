#pragma once
// Reading a programme file from disk (or standard input) into a Programme:
// the one reader of the window program and the tonegen tool, so that both
// refuse the same files for the same reasons.
#include <cstddef>
#include <optional>
#include <string>

#include "programme/Programme.h"

// A programme file is text of a few kilobytes; anything past this is not one.
constexpr size_t kMaxProgrammeFileBytes = 1 << 20;

// Why a file gave no programme. Each caller words it for its own user.
struct ProgrammeFileError {
  enum class Kind {
    kUnreadable,  // `reason`: the system's (strerror)
    kTooLarge,    // more than kMaxProgrammeFileBytes
    kBadLine,     // `line` (from 1) and the reader's `reason`
  };
  Kind kind = Kind::kUnreadable;
  int line = 0;
  std::string reason;
};

// Reads the programme file at `path` ("-": standard input) into `programme`;
// nothing when it is good, and `programme` is untouched otherwise.
std::optional<ProgrammeFileError> LoadProgrammeFile(const std::string& path, Programme& programme);
