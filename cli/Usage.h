#pragma once
// What every command says on bad usage, and the usage text.
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

#include "cli/Options.h"

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

// Why `render -o -` and `programme --export -` refuse a terminal, as
// compressors do.
inline constexpr const char* kNotOntoATerminal =
    "binary sound data is not written onto a terminal: redirect standard output, or give a file";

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

// One command's usage text: its usage line, what it does, the notes, and
// every option it takes (`options`, the tone's among them), in its table's
// order.
void PrintCommandUsage(std::string_view command, std::span<const OptionText> options, std::FILE* out);

// "tonegen VERSION" and its line end.
void PrintVersion(std::FILE* out);

// Prints the usage text (the command's, or with no command the whole
// tool's) or the version, as asked; false when neither is.
bool Answer(StandardOption asked, std::string_view command = {}, std::span<const OptionText> options = {});
