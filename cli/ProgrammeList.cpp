#include "cli/ProgrammeList.h"

#include <cstdio>

namespace {

// What sounds: a file's frequency as written, decimals and all; a built-in
// step that shows a fraction sounds its whole hertz and says what it leaves
// out.
std::string Sounds(const PlannedStep& step) {
  if (step.thousandths != 0) return step.frequency + " Hz";
  std::string text = std::to_string(step.hertz) + " Hz";
  if (step.frequency.find('.') != std::string::npos) text += ", not " + step.dialog.substr(0, step.dialog.find(' '));
  return text;
}

std::string Summary(const Plan& plan) {
  const size_t count = plan.steps.size();
  std::string text = std::to_string(count) + (count == 1 ? " step" : " steps");
  // A run from step 3 of 10 gives "8 steps of 10, from step 3". The front step exists as long as
  // MakePlan got a `from` within the programme.
  if (static_cast<int>(count) != plan.count)
    text += " of " + std::to_string(plan.count) + ", from step " + std::to_string(plan.steps.front().number);
  text += ", " + ClockText(TimedMilliseconds(plan)) + " in all";
  if (AnyStepWaits(plan)) text += ", and the waits for a key";
  return text + "\n";
}

}  // namespace

std::string ListText(const Plan& plan) {
  std::string text = plan.title + "\n";
  char line[160];
  std::snprintf(line, sizeof line, "%4s  %-11s  %-24s  %9s  %s\n", "step", "shown", "sounds", "length", "waveform");
  text += line;
  for (const PlannedStep& step : plan.steps) {
    const std::string length = step.milliseconds == 0 ? "waits" : ClockText(step.milliseconds);
    std::snprintf(line, sizeof line, "%4d  %-11s  %-24s  %9s  %.*s\n", step.number, step.dialog.c_str(),
                  Sounds(step).c_str(), length.c_str(), static_cast<int>(WaveformName(step.waveform).size()),
                  WaveformName(step.waveform).data());
    text += line;
  }
  return text + Summary(plan);
}
