#include "app/CommandLine.h"

#include <string_view>

#include "component/ShownText.h"

void PrintHelp(std::FILE* out) {
  std::fputs(
      "usage: orvanta [--help | --version]\n"
      "Plays a fixed programme of twenty audio frequencies, one after the other,\n"
      "each for the minutes typed in the main window. The windows are in Hungarian.\n"
      "\n",
      out);
  for (const ProgramOption& option : kProgramOptions) std::fprintf(out, "  %-11s %s\n", option.name, option.help);
}

std::optional<int> HandleCommandLine(std::span<char* const> args, std::FILE* out, std::FILE* err) {
  if (args.empty()) return std::nullopt;
  const std::string_view first = args[0];
  if (first == "--help") {
    PrintHelp(out);
    return kExitOk;
  }
  if (first == "--version") {
    std::fprintf(out, "orvanta %s\n", ORVANTA_VERSION);
    return kExitOk;
  }
  std::fprintf(err, "orvanta: unknown argument %s (see orvanta --help)\n", component::ShownText(first).c_str());
  return kExitUsage;
}
