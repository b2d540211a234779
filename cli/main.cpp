// tonegen: builds, saves and plays tones with the tone-generator component.
// Each command lives in its own file (see Command.h); this only dispatches.
#include <cstdio>
#include <span>
#include <string_view>

#include "cli/Command.h"
#include "cli/Usage.h"

int main(int argc, char** argv) {
  const std::span<char* const> args(argv + 1, argc > 0 ? argc - 1 : 0);
  if (args.empty()) return UsageError("no command given");
  const std::string_view word = args[0];
  if (word == "--help" || word == "-h") {
    PrintUsage(stdout);
    return 0;
  }
  if (word == "--version") {
    std::printf("tonegen %s\n", ORVANTA_VERSION);
    return 0;
  }
  for (const Command& command : Commands())
    if (command.name == word) return command.run(args.subspan(1), argv);
  return UsageError("unknown command " + Quoted(word));
}
