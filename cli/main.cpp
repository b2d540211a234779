// tonegen: builds, saves and plays tones with the tone-generator component.
// Each command lives in its own file (see Command.h); this dispatches, and
// is the one place that knows which build runs: the one with the sound side,
// the static one that hands it over, or one without sound (Sound.h).
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <span>
#include <string_view>

#include "cli/Command.h"
#include "cli/Sound.h"
#include "cli/Usage.h"

namespace {

#if defined(ORVANTA_HAVE_SOUND)
int SoundHere() { return 0; }
constexpr Sound kSound{SoundHere, PlayTone, SoundProgramme};
#elif defined(ORVANTA_PLAY_PROGRAM)
char* const* commandLine = nullptr;  // main's argv, for the hand-over
int HandOverSound() { return HandOver(ORVANTA_PLAY_PROGRAM, commandLine); }
constexpr Sound kSound{HandOverSound, nullptr, nullptr};
#else
int BuiltWithoutSound() {
  std::fputs("tonegen: built without sound (ORVANTA_WITH_SOUND=OFF)\n", stderr);
  return kExitFailure;
}
constexpr Sound kSound{BuiltWithoutSound, nullptr, nullptr};
#endif

int Run(int argc, char** argv) {
  const std::span<char* const> args(argv + 1, argc > 0 ? argc - 1 : 0);
  if (args.empty()) return UsageError("no command given");
  const std::string_view word = args[0];
  if (word == "--help" || word == "-h") {
    PrintUsage(stdout);
    return 0;
  }
  if (word == "--version" || word == "-V") {
    PrintVersion(stdout);
    return 0;
  }
  for (const Command& command : Commands())
    if (command.name == word) return command.run(args.subspan(1), kSound);
  return UsageError("unknown command " + Quoted(Printable(word)));
}

}  // namespace

int main(int argc, char** argv) {
  // A reader of standard output that goes away ends the tool quietly by
  // SIGPIPE, as it ends a filter, even where it was started with the signal
  // ignored (see StopSignals.h for the whole rule).
  std::signal(SIGPIPE, SIG_DFL);
  // A file-size limit makes a write fail with EFBIG ("File too large"),
  // reported as any other failed write, instead of killing the tool.
  std::signal(SIGXFSZ, SIG_IGN);
  // The commands report every failure themselves; this is only a net, so
  // that nothing unforeseen ends in an abort.
#if !defined(ORVANTA_HAVE_SOUND) && defined(ORVANTA_PLAY_PROGRAM)
  commandLine = argv;
#endif
  try {
    const int status = Run(argc, argv);
    // What went through stdio (the usage text, the version) must have
    // reached standard output too.
    if (status == 0 && (std::fflush(stdout) != 0 || std::ferror(stdout))) {
      std::fprintf(stderr, "tonegen: cannot write to standard output: %s\n", std::strerror(errno));
      return kExitFailure;
    }
    return status;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tonegen: %s\n", Printable(e.what()).c_str());
  } catch (...) {
    std::fputs("tonegen: unexpected failure\n", stderr);
  }
  return kExitUsage;
}
