/*
 * Passes the ticks of a timer service to the OnTimer handler. The setters store their value and
 * leave it to UpdateTimer to decide whether the count runs.
 */
#include "gui/Timer.h"

#include "gui/ProgramState.h"
#include "gui/TimerService.h"

TTimer::TTimer(TComponent* owner)
    : TComponent(owner), handle_(CurrentTimerService().CreateTimer([this] { Tick(); })) {}

TTimer::~TTimer() { handle_->Stop(); }

void TTimer::SetInterval(uint32_t periodMs) {
  if (periodMs == interval_) return;
  interval_ = periodMs;
  UpdateTimer();
}

void TTimer::SetEnabled(bool on) {
  if (on == enabled_) return;
  enabled_ = on;
  UpdateTimer();
}

void TTimer::SetOnTimer(TEvent<TNotifyEvent> handler) {
  onTimer_ = std::move(handler);
  UpdateTimer();
}

void TTimer::UpdateTimer() {
  // Stopping first drops the elapsed part: a new handler set 900 ms into a 1000 ms period waits
  // the full 1000 ms again.
  handle_->Stop();
  running_ = enabled_ && interval_ != 0 && static_cast<bool>(onTimer_);
  if (running_) handle_->Start(interval_);
}

void TTimer::Tick() {
  if (onTimer_) CallEventHandler([this] { onTimer_(this); });
}
