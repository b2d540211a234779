#include "cli/Usage.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <string_view>

#include "cli/Command.h"
#include "cli/StopSignals.h"
#include "cli/ToneOptions.h"
#include "platform/OutputFile.h"

namespace {

// The notes after the commands, a paragraph each; a command's own usage
// text carries the ones about the options it takes.
constexpr std::string_view kReadingNote =
    "Options are read as getopt_long reads them: -f 440, -f440, --frequency 440\n"
    "and --frequency=440 are the same, and switches bundle (-lm0.5 is -l -m 0.5).\n"
    "Long names are written whole. A setting given again takes the last value,\n"
    "in every command; --partial, --note and --am-note add up.\n";
constexpr std::string_view kLoadNote =
    "--load FILE applies first, then the other options on top of it; --load -\n"
    "reads the preset from standard input.\n";
constexpr std::string_view kFilesNote =
    "Files written (render -o, programme --export): the new file is written\n"
    "whole into a temporary file first and only then takes the old one's place,\n"
    "with its permission bits, owner and group (never a set-user or set-group\n"
    "bit). A stop, a kill, a full disk, a file-size limit or an I/O error while\n"
    "writing leaves the old file byte for byte as it was, and no new file; a\n"
    "failure is said with the system's reason (exit status 1), a stop ends with\n"
    "128 + the signal. A symbolic link is followed and stays; a file it names\n"
    "that is not there is made only when complete. A file with other hard\n"
    "links, or in a folder the tool cannot write to (the temporary file is then\n"
    "made in $TMPDIR, else /tmp), is copied over in place once complete, with\n"
    "its room reserved and signals held: only a kill (SIGKILL), a crash or an\n"
    "I/O error during that copy can leave it part old, part new. A device, FIFO\n"
    "or socket is written to directly; render -o - writes standard output.\n";
constexpr std::string_view kNoteNamesNote =
    "Note names: A to G with # or + (sharp) or - (flat), after O0..O9 or any\n"
    "< and > to set or move the octave (4 at first, carried from one note to\n"
    "the next, A being the first note of an octave), or N0..N114 for a note\n"
    "number (48 is A, 440 Hz). The notes are applied after all other options,\n"
    "--note first, then --am-note in the order given.\n";

void Put(std::string_view text, std::FILE* out) { std::fwrite(text.data(), 1, text.size(), out); }

}  // namespace

std::string_view UsageNotes() {
  static const std::string notes = std::string(kReadingNote) + "\n" + std::string(kLoadNote) + "\n" +
                                   std::string(kFilesNote) + "\n" + std::string(kNoteNamesNote);
  return notes;
}

bool WriteStandardOutput(std::string_view text) {
  std::fflush(stdout);  // what stdio holds goes first
  platform::OutputFile out = platform::OutputFile::StandardOutput();
  if (out.Write(text.data(), text.size()) && out.Commit()) return true;
  if (out.Error() == EPIPE) EndBySignal(SIGPIPE);  // its reader has gone: quietly, as a filter ends
  std::fprintf(stderr, "tonegen: cannot write to standard output: %s\n", std::strerror(out.Error()));
  return false;
}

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
  Put(UsageNotes(), out);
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

void PrintCommandUsage(std::string_view name, std::span<const OptionText> options, std::FILE* out) {
  for (const Command& command : Commands()) {
    if (command.name != name) continue;
    std::fprintf(out, "usage: tonegen %.*s\n", static_cast<int>(command.synopsis.size()), command.synopsis.data());
    std::fprintf(out, "       tonegen %.*s -h | --help\n\n", static_cast<int>(name.size()), name.data());
    Put(command.about, out);
    Put("\n", out);
    const auto takes = [&options](std::string_view option) {
      return std::any_of(options.begin(), options.end(), [&](const OptionText& o) { return o.name == option; });
    };
    Put(kReadingNote, out);
    if (takes("load")) Put("\n" + std::string(kLoadNote), out);
    if (takes("output") || takes("export")) Put("\n" + std::string(kFilesNote), out);
    if (takes("note")) Put("\n" + std::string(kNoteNamesNote), out);
    std::fprintf(out, "\n%.*s options:\n", static_cast<int>(name.size()), name.data());
    PrintOptions(options, out);
    const OptionText standard[] = {{kHelpOption.name, kHelpOption.shortName, "", "print this text"},
                                   kVersionOption};
    PrintOptions(standard, out);
    Put("\ntonegen --help shows every command.\n", out);
  }
}

void PrintVersion(std::FILE* out) { std::fprintf(out, "tonegen %s\n", ORVANTA_VERSION); }

bool Answer(StandardOption asked, std::string_view command, std::span<const OptionText> options) {
  if (asked == StandardOption::kHelp) {
    if (command.empty())
      PrintUsage(stdout);
    else
      PrintCommandUsage(command, options, stdout);
  }
  if (asked == StandardOption::kVersion) PrintVersion(stdout);
  return asked != StandardOption::kNone;
}
