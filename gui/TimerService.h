#pragma once
// Where timers get their ticks from. The class library's timers use Qt's
// precise timers; tests install a service whose clock they advance by hand
// (gui/testing/ManualTimerService.h), so that minutes pass in microseconds.
#include <cstdint>
#include <functional>
#include <memory>

// One timer's schedule.
class TimerHandle {
 public:
  virtual ~TimerHandle() = default;
  // (Re)starts the count now: the first tick comes one period from now, and
  // one more every period after that.
  virtual void Start(uint32_t periodMs) = 0;
  virtual void Stop() = 0;
};

class TimerService {
 public:
  virtual ~TimerService() = default;
  // A stopped handle that calls tick at each tick.
  virtual std::unique_ptr<TimerHandle> CreateTimer(std::function<void()> tick) = 0;
};

// Installs a service for the timers created from now on (not owned; nullptr
// restores Qt's) and returns the one it replaces.
TimerService* SetTimerService(TimerService* service);
TimerService& CurrentTimerService();
