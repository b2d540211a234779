#include "app/CommandLine.h"

#include <string_view>

#include "component/ShownText.h"

void PrintHelp(std::FILE* out) {
  std::fputs(
      "usage: orvanta [--help | --version | [--] FILE]\n"
      "Plays a programme of audio frequencies, one after the other, each for the\n"
      "minutes typed in the main window: the built-in twenty, or the steps of a\n"
      "programme FILE (.orvanta, as tonegen programme -p plays it: its own minutes\n"
      "and waveforms where it gives them). The windows are in Hungarian.\n"
      "\n",
      out);
  for (const ProgramOption& option : kProgramOptions) std::fprintf(out, "  %-11s %s\n", option.name, option.help);
}

std::optional<int> HandleCommandLine(std::span<char* const> args, std::FILE* out, std::FILE* err,
                                     std::string& file) {
  file.clear();
  bool options = true;
  for (const std::string_view arg : args) {
    if (options && arg == "--") {
      options = false;
      continue;
    }
    if (options && arg == "--help") {
      PrintHelp(out);
      return kExitOk;
    }
    if (options && arg == "--version") {
      std::fprintf(out, "orvanta %s\n", ORVANTA_VERSION);
      return kExitOk;
    }
    if (options && arg.size() > 1 && arg.starts_with('-')) {
      std::fprintf(err, "orvanta: unknown argument %s (see orvanta --help)\n", component::ShownText(arg).c_str());
      return kExitUsage;
    }
    if (arg.empty()) {
      std::fputs("orvanta: an empty file name (see orvanta --help)\n", err);
      return kExitUsage;
    }
    if (!file.empty()) {
      std::fprintf(err, "orvanta: %s: one programme file at a time (see orvanta --help)\n",
                   component::ShownText(arg).c_str());
      return kExitUsage;
    }
    file = arg;
  }
  return std::nullopt;
}
