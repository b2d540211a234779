#pragma once
// Where a run's programme comes from: the built-in one, or a programme file
// ("-" for standard input).
#include <string>

#include "programme/ProgrammeFile.h"

// Reads the programme file at `path` into `programme`. On failure returns
// what to tell the user: the file's name with why it cannot be read, or
// with the line and the reason it is not a programme ("evening.txt:4: ...").
std::string LoadProgramme(const std::string& path, Programme& programme);
