#include "cli/Usage.h"

#include <string_view>

#include "cli/Command.h"
#include "cli/ToneOptions.h"

namespace {

constexpr std::string_view kNotes =
    "Options are read as getopt_long reads them: -f 440, -f440, --frequency 440\n"
    "and --frequency=440 are the same, and switches bundle (-lm0.5 is -l -m 0.5).\n"
    "Long names are written whole. A setting given again takes the last value,\n"
    "in every command; --partial, --note and --am-note add up.\n"
    "\n"
    "--load FILE applies first, then the other options on top of it.\n"
    "\n"
    "Note names: A to G with # or + (sharp) or - (flat), after O0..O9 or any\n"
    "< and > to set or move the octave (4 at first, carried from one note to\n"
    "the next, A being the first note of an octave), or N0..N114 for a note\n"
    "number (48 is A, 440 Hz). The notes are applied after all other options,\n"
    "--note first, then --am-note in the order given.\n";

void Put(std::string_view text, std::FILE* out) { std::fwrite(text.data(), 1, text.size(), out); }

}  // namespace

std::string_view UsageNotes() { return kNotes; }

int UsageError(const std::string& message) {
  std::fprintf(stderr, "tonegen: %s (see tonegen --help)\n", message.c_str());
  return kExitUsage;
}

void PrintUsage(std::FILE* out) {
  const char* lead = "usage: ";
  for (const Command& command : Commands()) {
    std::fprintf(out, "%stonegen %.*s\n", lead, static_cast<int>(command.synopsis.size()), command.synopsis.data());
    lead = "       ";
  }
  std::fprintf(out, "%stonegen -h | --help | -V | --version\n\n", lead);
  for (const Command& command : Commands()) {
    Put(command.about, out);
    Put("\n", out);
  }
  Put(kNotes, out);
  std::string users;
  for (const Command& command : Commands())
    if (command.shapesTone) users.append(users.empty() ? "" : ", ").append(command.name);
  std::fprintf(out, "\noptions that shape the tone (%s):\n", users.c_str());
  PrintOptions(Texts(ToneOptions()), out);
  for (const Command& command : Commands()) {
    const auto own = command.options();
    if (own.empty()) continue;
    std::fprintf(out, "\n%.*s options:\n", static_cast<int>(command.name.size()), command.name.data());
    PrintOptions(own, out);
  }
}

void PrintVersion(std::FILE* out) { std::fprintf(out, "tonegen %s\n", ORVANTA_VERSION); }

bool Answer(StandardOption asked) {
  if (asked == StandardOption::kHelp) PrintUsage(stdout);
  if (asked == StandardOption::kVersion) PrintVersion(stdout);
  return asked != StandardOption::kNone;
}
