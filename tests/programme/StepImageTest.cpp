// The image a step loops: three seconds for whole hertz (the built-in steps
// among them), and for a fractional frequency the length whose cycles come
// nearest a whole number, so that the looped tone sounds that frequency.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "programme/Programme.h"
#include "programme/ProgrammePlan.h"

namespace {

PlannedStep Step(const char* frequency) {
  Programme programme;
  const auto error = ReadProgramme(std::string("title: t\n") + frequency + "\n", programme);
  EXPECT_FALSE(error) << frequency;
  return MakePlan(programme, 60000, tgSine, 1).steps.at(0);
}

TEST(StepImageTest, WholeHertzLoopThreeSecondsAndFractionsWholeCycles) {
  for (const ProgrammeStep& builtin : BuiltinProgramme().steps)
    EXPECT_EQ(StepImageMilliseconds(PlanStep(builtin, 1, 60000, tgSine)), 3000) << builtin.frequency;
  struct Row {
    const char* frequency;
    int16_t milliseconds;
  };
  // Exact ones: the first length of 3 s or more, in tens of milliseconds,
  // that holds whole cycles.
  const Row exact[] = {{"440", 3000}, {"880.5", 4000}, {"2479.5", 4000}, {"1000.25", 4000},
                       {"440.1", 10000}, {"20.125", 8000}, {"19999.95", 20000}, {"100.05", 20000}};
  for (const Row& row : exact) EXPECT_EQ(StepImageMilliseconds(Step(row.frequency)), row.milliseconds) << row.frequency;
  // The others: the looped tone, whole cycles over the image's length,
  // within a thousandth of a hertz of the frequency written.
  for (const char* frequency : {"880.123", "20.001", "19999.999", "440.01", "1234.567", "9918.333"}) {
    const PlannedStep step = Step(frequency);
    const int16_t ms = StepImageMilliseconds(step);
    EXPECT_GE(ms, 3000);
    EXPECT_LE(ms, TToneGen::kDurationRange.high);
    EXPECT_EQ(ms % 10, 0);
    const long double hertz = step.hertz + step.thousandths / 1000.0L;
    const long double cycles = std::round(hertz * ms / 1000);
    EXPECT_LT(std::fabs(cycles * 1000 / ms - hertz), 0.001L) << frequency << " in " << ms << " ms";
  }
  // The worst there is: a hundredth or so above a multiple of 1000 Hz, whose
  // whole cycles would need 67 s; the longest image comes within 0.015 Hz.
  const PlannedStep worst = Step("1000.015");
  const int16_t ms = StepImageMilliseconds(worst);
  const long double cycles = std::round(1000.015L * ms / 1000);
  EXPECT_LE(std::fabs(cycles * 1000 / ms - 1000.015L), 0.0151L) << ms << " ms";
}

}  // namespace
