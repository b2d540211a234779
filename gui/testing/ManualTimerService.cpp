/*
 * Simulates timers on a clock that moves only in Fire and Advance. Handles enter themselves in the
 * service's list, NextDue picks the earliest running one, and Fire moves the clock there,
 * reschedules it and calls its tick. The constructor installs the service and the destructor
 * restores the previous one, so nested services must end in reverse order.
 */
#include "gui/testing/ManualTimerService.h"

#include <algorithm>

namespace gui::testing {

class ManualTimerService::Handle : public TimerHandle {
 public:
  Handle(ManualTimerService& service, std::function<void()> tick) : service_(service), tick_(std::move(tick)) {
    service_.handles_.push_back(this);
  }
  ~Handle() override { std::erase(service_.handles_, this); }
  void Start(uint32_t periodMs) override {
    // A period of 0 leaves the handle idle; running, it would stay due at the same moment and
    // Advance would never finish.
    running_ = periodMs != 0;
    period_ = periodMs;
    due_ = service_.now_ + periodMs;
    order_ = ++service_.sequence_;
  }
  void Stop() override { running_ = false; }

  ManualTimerService& service_;
  std::function<void()> tick_;
  bool running_ = false;
  uint32_t period_ = 0;
  uint64_t due_ = 0;
  uint64_t order_ = 0;
};

// Installs itself for the timers made while it lives.
ManualTimerService::ManualTimerService() : previous_(SetTimerService(this)) {}

ManualTimerService::~ManualTimerService() {
  SetTimerService(previous_);
  // Timers that outlive the service must not reach back into it.
  for (Handle* h : handles_) h->running_ = false;
}

std::unique_ptr<TimerHandle> ManualTimerService::CreateTimer(std::function<void()> tick) {
  return std::make_unique<Handle>(*this, std::move(tick));
}

// On equal due times the lower order number wins, that is, the handle started or last fired
// earlier.
ManualTimerService::Handle* ManualTimerService::NextDue() const {
  Handle* next = nullptr;
  for (Handle* h : handles_)
    if (h->running_ && (next == nullptr || h->due_ < next->due_ || (h->due_ == next->due_ && h->order_ < next->order_)))
      next = h;
  return next;
}

bool ManualTimerService::NextTick(uint64_t& at) const {
  const Handle* next = NextDue();
  if (next != nullptr) at = next->due_;
  return next != nullptr;
}

void ManualTimerService::Fire(Handle& h) {
  now_ = h.due_;
  // The next due time is set before the callback, so that a Start or Stop made inside the tick has
  // the last word.
  h.due_ += h.period_;
  h.order_ = ++sequence_;
  h.tick_();  // may restart or stop any timer, this one included
}

void ManualTimerService::Advance(uint64_t ms) {
  const uint64_t target = now_ + ms;
  // NextDue is asked again after each tick, because a tick may change the schedule. From 0, with
  // one period of 40, Advance(100) fires at 40 and 80 and leaves the clock at 100.
  for (Handle* h = NextDue(); h != nullptr && h->due_ <= target; h = NextDue()) Fire(*h);
  now_ = target;
}

bool ManualTimerService::FireNextTick() {
  Handle* h = NextDue();
  if (h == nullptr) return false;
  Fire(*h);
  return true;
}

}  // namespace gui::testing
