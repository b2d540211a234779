#pragma once
// What the shell completions know of the tool, taken from its command table:
// each command with every option it accepts, and what to offer for an
// option's value.
#include <string>
#include <string_view>
#include <vector>

#include "cli/Command.h"

// The options a command accepts, in its usage text's order: its own, and
// those that shape the tone when it takes them.
std::vector<OptionText> AcceptedOptions(const Command& command);

struct OptionValue {
  enum Kind { kNone, kFile, kWords, kAny } kind;  // a switch, a file name, one of words, anything
  std::vector<std::string_view> words;
  std::string_view extension = {};  // of the files offered, when a kind of file has one
};

// A placeholder ending in FILE takes a file name (--programme's: programme
// files, *.orvanta); the waveform its names; one
// of literal alternatives ("16|8") those; any other value cannot be guessed.
OptionValue ValueOf(const OptionText& option);

// The bash completion for tonegen and tonegen-play (bash-completion's helpers).
std::string BashCompletion();
// The zsh completion function _tonegen, for the same.
std::string ZshCompletion();
