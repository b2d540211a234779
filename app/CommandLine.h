#pragma once
// The program's command line: only --help and --version, which print and
// end the program; anything else is refused. With no arguments the program
// opens its windows.
#include <cstdio>
#include <optional>
#include <span>

// One option: its name as typed, and its line of help.
struct ProgramOption {
  const char* name;
  const char* help;
};

inline constexpr ProgramOption kProgramOptions[] = {
    {"--help", "show this help and exit"},
    {"--version", "show the program's version and exit"},
};

// Exit statuses of the program.
constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;  // no display, or the program could not start
constexpr int kExitUsage = 2;    // an argument it does not know

void PrintHelp(std::FILE* out);

// Handles the arguments after the program's name. Returns the status to end
// with (after printing the help, the version, or what is wrong to `err`),
// or nothing when the program is to run.
std::optional<int> HandleCommandLine(std::span<char* const> args, std::FILE* out, std::FILE* err);
