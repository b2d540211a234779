#pragma once
// The program's command line: --help and --version, which print and end the
// program, or one programme file, whose steps the windows then run instead of
// the built-in ones; anything else is refused. With no arguments the program
// opens its windows with the built-in programme.
#include <cstdio>
#include <optional>
#include <span>
#include <string>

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
constexpr int kExitUsage = 2;    // an argument it does not know, or a second file

void PrintHelp(std::FILE* out);

// Handles the arguments after the program's name. Returns the status to end
// with (after printing the help, the version, or what is wrong to `err`),
// or nothing when the program is to run, with the programme file in `file`
// (empty: the built-in programme; "--" ends the options).
std::optional<int> HandleCommandLine(std::span<char* const> args, std::FILE* out, std::FILE* err,
                                     std::string& file);
