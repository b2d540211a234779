#pragma once
// The tool's commands, as one table: main dispatches on it, and the usage
// text is printed from it: the options that shape a tone once, then each
// command's own.
#include <span>
#include <string_view>
#include <vector>

#include "cli/Options.h"

struct Sound;  // Sound.h

struct Command {
  std::string_view name;
  std::string_view synopsis;  // what follows "tonegen " on the usage line
  std::string_view about;     // a paragraph for the usage text
  bool shapesTone;  // takes the options that shape a tone (ToneOptions.h)
  std::vector<OptionText> (*options)();  // its own options
  // args: the words after the command; sound: this build's sound side,
  // for the commands that sound.
  int (*run)(std::span<char* const> args, const Sound& sound);
};

// render, store, play, programme, in the order the usage text lists them.
std::span<const Command> Commands();

// Each command's entry, defined in its own file.
extern const Command kRenderCommand;
extern const Command kStoreCommand;
extern const Command kPlayCommand;
extern const Command kProgrammeCommand;
