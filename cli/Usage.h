#pragma once
// What every command says on bad usage, and the usage text.
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

// "tonegen: MESSAGE (see tonegen --help)" on stderr; returns kExitUsage.
int UsageError(const std::string& message);

// Writes text to standard output; on failure says so on stderr with the
// system's reason ("No space left on device", "Broken pipe") and returns
// false.
bool WriteStandardOutput(std::string_view text);

// The paragraphs on --load and note names that follow the commands (blank
// lines between paragraphs); the man page carries them too.
std::string_view UsageNotes();

// The whole usage text: every command and its options.
void PrintUsage(std::FILE* out);

// Prints the usage text when args hold -h or --help.
bool AsksForHelp(std::span<char* const> args);
