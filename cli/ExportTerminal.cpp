#include "cli/ExportTerminal.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "cli/Options.h"
#include "cli/StopSignals.h"
#include "cli/Usage.h"

namespace {

// A progress bar on standard error when it is a terminal, redrawn a few
// times a second at most.
class Progress {
 public:
  Progress() : shown_(isatty(STDERR_FILENO)) {}
  void Show(int step, int count, uint64_t done, uint64_t total, bool now) {
    if (!shown_) return;
    const auto time = std::chrono::steady_clock::now();
    if (!now && time - last_ < std::chrono::milliseconds(250)) return;
    last_ = time;
    constexpr int kCells = 30;
    const int filled = total == 0 ? kCells : static_cast<int>(done * kCells / total);
    std::fprintf(stderr, "\rexporting step %d/%d  [%s%s]  %3d%%\x1b[K", step, count, std::string(filled, '#').c_str(),
                 std::string(kCells - filled, '-').c_str(), filled * 100 / kCells);
  }
  // A whole export ends the bar's line; one given up takes the bar away.
  void End(bool whole) {
    if (shown_) std::fputs(whole ? "\n" : "\r\x1b[K", stderr);
  }

 private:
  const bool shown_;
  std::chrono::steady_clock::time_point last_{};
};

}  // namespace

RunEnd ExportProgramme(const Plan& plan, const ToneSettings& tone, bool envelope, const ExportSettings& settings,
                       StopSignals& stops) {
  const std::string shown = settings.path == "-" ? std::string("standard output") : Quoted(Printable(settings.path));
  Progress progress;
  const ExportCallbacks callbacks{
      [](const std::string& note) { std::fprintf(stderr, "tonegen: %s\n", note.c_str()); },
      [&progress](int step, int count, uint64_t done, uint64_t total, bool final) {
        progress.Show(step, count, done, total, final);
      },
      [&progress](bool whole) { progress.End(whole); },
      [&stops] { return stops.Pending(); },
  };
  const ExportEnd end = WriteExport(plan, tone, envelope, settings, shown, callbacks);
  switch (end.kind) {
    case ExportEnd::Kind::kWritten:
      return {};
    case ExportEnd::Kind::kRefused:
      std::fprintf(stderr, "tonegen: %s\n", end.why.c_str());
      return {kExitUsage, 0};
    case ExportEnd::Kind::kCannotWrite:
      std::fprintf(stderr, "tonegen: cannot write %s: %s\n", shown.c_str(), end.why.c_str());
      return {kExitFailure, 0};
    default:
      return {128 + end.signal, end.signal};
  }
}
