#pragma once
// A timer service for tests: time stands still until the test advances it,
// and the due ticks then fire in time order, as the message loop would
// deliver them. A tick may start or stop timers; the order stays exact.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "gui/TimerService.h"

namespace gui::testing {

class ManualTimerService : public TimerService {
 public:
  ManualTimerService();
  ~ManualTimerService() override;
  std::unique_ptr<TimerHandle> CreateTimer(std::function<void()> tick) override;

  // Milliseconds since the service was made.
  uint64_t Now() const { return now_; }
  // Moves the clock forward by ms, firing every tick due on the way.
  void Advance(uint64_t ms);
  // Moves the clock to the next due tick and fires that one tick; false (and
  // the clock unchanged) when no timer is running.
  bool FireNextTick();
  // The time of the next due tick, if a timer is running.
  bool NextTick(uint64_t& at) const;

 private:
  class Handle;
  Handle* NextDue() const;
  void Fire(Handle& handle);

  uint64_t now_ = 0;
  uint64_t sequence_ = 0;  // keeps ticks due at the same moment in start order
  std::vector<Handle*> handles_;
  TimerService* previous_ = nullptr;
};

}  // namespace gui::testing
