#include "programme/ProgrammePlan.h"

#include <algorithm>
#include <cstdio>

Plan MakePlan(const Programme& programme, int64_t defaultMilliseconds, TTGWave defaultWaveform, int from) {
  Plan plan{programme.title, static_cast<int>(programme.steps.size()), {}};
  for (size_t i = static_cast<size_t>(from - 1); i < programme.steps.size(); ++i) {
    const ProgrammeStep& step = programme.steps[i];
    plan.steps.push_back({static_cast<int>(i + 1), DialogText(step), step.frequency, step.hertz,
                          step.milliseconds.value_or(defaultMilliseconds), step.waveform.value_or(defaultWaveform)});
  }
  return plan;
}

int64_t TimedMilliseconds(const Plan& plan) {
  int64_t total = 0;
  for (const PlannedStep& step : plan.steps) total += step.milliseconds;
  return total;
}

bool AnyStepWaits(const Plan& plan) {
  for (const PlannedStep& step : plan.steps)
    if (step.milliseconds == 0) return true;
  return false;
}

std::string ClockText(int64_t milliseconds) {
  const int64_t seconds = milliseconds / 1000, minutes = seconds / 60, hours = minutes / 60;
  char text[48];
  if (hours > 0)
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(hours),
                  static_cast<long long>(minutes % 60), static_cast<long long>(seconds % 60));
  else
    std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(minutes), static_cast<long long>(seconds % 60));
  std::string out = text;
  if (const int64_t rest = milliseconds % 1000; rest != 0) {
    std::snprintf(text, sizeof text, ".%03lld", static_cast<long long>(rest));
    out += text;
  }
  return out;
}

void SetUpStep(TToneGen& generator, const PlannedStep& step) {
  generator.SetWaveform(step.waveform);
  generator.SetFrequency(step.hertz);
  generator.SetDuration(kStepImageMilliseconds);
  generator.SetLoop(true);
}

ToneSettings StepSettings(ToneSettings tone, const PlannedStep& step) {
  tone.waveform = step.waveform;
  tone.frequency = std::clamp(step.hertz, TToneGen::kFrequencyRange.low, TToneGen::kFrequencyRange.high);
  tone.duration = kStepImageMilliseconds;
  return tone;
}
