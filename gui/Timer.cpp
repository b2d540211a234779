#include "gui/Timer.h"

#include "gui/Application.h"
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

void TTimer::SetOnTimer(TNotifyEvent handler) {
  onTimer_ = std::move(handler);
  UpdateTimer();
}

void TTimer::UpdateTimer() {
  handle_->Stop();
  running_ = enabled_ && interval_ != 0 && onTimer_;
  if (running_) handle_->Start(interval_);
}

void TTimer::Tick() {
  if (onTimer_) CallEventHandler([this] { onTimer_(this); });
}

void TTimer::ReadProperty(const component::PropertyEntry& p, TFormReader& r) {
  if (p.name == "Interval") {
    const int32_t v = r.Integer(p);
    if (v < 0) r.Fail(p, "the period cannot be negative");
    SetInterval(static_cast<uint32_t>(v));
  } else if (p.name == "Enabled") {
    SetEnabled(r.Boolean(p));
  } else if (p.name == "OnTimer") {
    SetOnTimer(r.NotifyHandler(p));
  } else {
    TStoredProperties::ReadProperty(p, r);
  }
}
