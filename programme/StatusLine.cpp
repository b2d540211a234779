#include "programme/StatusLine.h"

#include <vector>

namespace {

constexpr int kBarCells = 20;

// Whole seconds, counted up: a step shows 3:00 as it starts, 0:01 in its
// last second.
std::string SecondsLeft(int64_t milliseconds) { return ClockText((milliseconds + 999) / 1000 * 1000); }

std::string Bar(const RunStatus& status) {
  const int64_t length = status.step->milliseconds;
  const int64_t done = length > 0 ? (length - status.stepLeft) * kBarCells / length : 0;
  return "[" + std::string(done, '#') + std::string(kBarCells - done, '-') + "]";
}

std::string StepNumber(const RunStatus& status) {
  return "step " + std::to_string(status.step->number) + "/" + std::to_string(status.count);
}

std::string InAll(const RunStatus& status) {
  return SecondsLeft(status.programmeLeft) + (status.waitsAhead ? " and the waits" : "") + " in all";
}

}  // namespace

std::string StatusLineText(const RunStatus& status, int width) {
  const bool waits = status.step->milliseconds == 0;
  // In the order shown, each with its rank: the higher, the sooner it goes.
  struct Part {
    std::string text;
    int rank;
  };
  std::vector<Part> parts = {{StepNumber(status), 0}, {status.step->dialog, 0}};
  if (waits) {
    parts.push_back({ClockText(status.elapsed / 1000 * 1000) + " in", 2});
    parts.push_back({"n or space: next step", 1});
  } else {
    parts.push_back({Bar(status), 3});
    parts.push_back({SecondsLeft(status.stepLeft) + " left", 0});
  }
  parts.push_back({InAll(status), 2});
  parts.push_back({waits ? "q: quit" : "n: next  q: quit", 4});
  const auto joined = [&](int maxRank) {
    std::string line;
    for (const Part& part : parts)
      if (part.rank <= maxRank) line += (line.empty() ? "" : "  ") + part.text;
    return line;
  };
  const size_t room = width > 1 ? static_cast<size_t>(width - 1) : 0;
  for (int rank = 4; rank > 0; --rank)
    if (const std::string line = joined(rank); line.size() <= room) return line;
  return joined(0).substr(0, room);
}

std::string StepLineText(const RunStatus& status) {
  const PlannedStep& step = *status.step;
  const std::string length = step.milliseconds == 0 ? "waits for a key" : ClockText(step.milliseconds);
  return StepNumber(status) + "  " + step.dialog + "  " + std::string(WaveformName(step.waveform)) + "  " + length +
         "\n";
}
