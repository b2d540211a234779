/*
 * Runs a TTimer on a manual clock and compares the times of its ticks with times worked out by
 * hand. Advance moves the clock on, and the handler notes Now() at each tick, so no test waits in
 * real time. Between them the tests settle what starts a count, what restarts it and what leaves
 * it running.
 */
#include "gui/Timer.h"

#include <gtest/gtest.h>

#include <vector>

#include "gui/testing/ManualTimerService.h"

namespace {

using gui::testing::ManualTimerService;

// A timer on the test clock that notes the time of each tick.
struct TimerFixture : ::testing::Test {
  ManualTimerService clock;
  TComponent owner{nullptr};
  // owner has to be declared before timer, because this initializer takes its address.
  TTimer* timer = new TTimer(&owner);
  std::vector<uint64_t> ticks;

  void Handle() {
    timer->SetOnTimer([this](TComponent*) { ticks.push_back(clock.Now()); });
  }
};

TEST_F(TimerFixture, ANewTimerIsEnabledAtOneSecondAndCountsOnceItHasAHandler) {
  EXPECT_TRUE(timer->Enabled());
  EXPECT_EQ(timer->Interval(), 1000u);
  EXPECT_FALSE(timer->Running());  // no handler yet
  clock.Advance(500);
  Handle();
  // The count began with the handler at 500, so ticks fall at 1500 and 2500; the clock stops at
  // 3100, short of 3500.
  clock.Advance(2600);
  EXPECT_EQ(ticks, (std::vector<uint64_t>{1500, 2500}));
}

TEST_F(TimerFixture, ADifferentPeriodRestartsTheCountTheSamePeriodDoesNot) {
  Handle();
  timer->SetInterval(180000);  // at 0
  clock.Advance(60000);
  timer->SetInterval(180000);  // same period: the count goes on
  timer->SetEnabled(true);     // already enabled: nothing changes
  // The clock is now at 190000. Had the second SetInterval restarted the count at 60000, the first
  // tick would be due at 240000 and ticks would be empty.
  clock.Advance(130000);
  ASSERT_EQ(ticks, (std::vector<uint64_t>{180000}));
  timer->SetInterval(300000);  // at 190000: restarts
  // This ends at exactly 790000, so a tick due at the very end of an Advance must still run.
  clock.Advance(600000);
  EXPECT_EQ(ticks, (std::vector<uint64_t>{180000, 490000, 790000}));
}

TEST_F(TimerFixture, PeriodZeroAndDisablingStopItAndAChangeBackRestarts) {
  Handle();
  timer->SetInterval(1000);
  clock.Advance(1500);
  timer->SetInterval(0);
  EXPECT_FALSE(timer->Running());
  clock.Advance(10000);
  EXPECT_EQ(ticks, (std::vector<uint64_t>{1000}));
  timer->SetInterval(2000);  // at 11500
  timer->SetEnabled(false);
  clock.Advance(5000);
  timer->SetEnabled(true);  // at 16500: a new count
  clock.Advance(2000);
  EXPECT_EQ(ticks, (std::vector<uint64_t>{1000, 18500}));
}

TEST_F(TimerFixture, AHandlerThatChangesThePeriodTakesEffectFromThatTick) {
  timer->SetOnTimer([this](TComponent*) {
    ticks.push_back(clock.Now());
    timer->SetInterval(5000);
  });
  clock.Advance(12000);
  EXPECT_EQ(ticks, (std::vector<uint64_t>{1000, 6000, 11000}));
  uint64_t next = 0;
  ASSERT_TRUE(clock.NextTick(next));
  EXPECT_EQ(next, 16000u);
}

}  // namespace
