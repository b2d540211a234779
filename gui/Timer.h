#pragma once
// TTimer: a periodic timer, a non-visual component of a form.
//
// A new timer is enabled with a period of 1000 ms. It counts while it is
// enabled, its period is not 0 and it has an OnTimer handler; each change of
// one of these restarts the count from that moment. Setting the period or the
// enabled state it already has changes nothing, and the running count goes
// on. A period of 0 stops it. Ticks arrive as messages of the message loop
// (a modal loop included) and call OnTimer as an event handler.
#include <cstdint>
#include <memory>

#include "component/Component.h"
#include "gui/Events.h"

class TimerHandle;

class TTimer : public TComponent {
 public:
  explicit TTimer(TComponent* owner);
  ~TTimer() override;

  uint32_t Interval() const { return interval_; }
  void SetInterval(uint32_t periodMs);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool on);
  const TEvent<TNotifyEvent>& OnTimer() const { return onTimer_; }
  void SetOnTimer(TEvent<TNotifyEvent> handler);
  void SetOnTimer(TNotifyEvent handler) { SetOnTimer(TEvent<TNotifyEvent>{{}, std::move(handler)}); }
  // True while the timer counts toward a tick.
  bool Running() const { return running_; }


 private:
  void UpdateTimer();
  void Tick();

  uint32_t interval_ = 1000;
  bool enabled_ = true;
  bool running_ = false;
  TEvent<TNotifyEvent> onTimer_;
  std::unique_ptr<TimerHandle> handle_;
};
