/*
 * Hands out timer handles through a replaceable global service whose default wraps QTimer.
 * Replacing the service affects later CreateTimer calls; existing handles keep their own source of
 * ticks.
 */
#include "gui/TimerService.h"

#include <QTimer>
#include <algorithm>
#include <limits>

namespace {

class QtTimerHandle : public TimerHandle {
 public:
  explicit QtTimerHandle(std::function<void()> tick) {
    // Long periods need the precise kind: a coarse timer may be late by 5 %.
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [tick = std::move(tick)] { tick(); });
  }
  void Start(uint32_t periodMs) override {
    // QTimer takes an int, so a period above 2147483647 ms is capped rather than turned negative
    // by the cast.
    timer_.start(static_cast<int>(std::min<uint32_t>(periodMs, std::numeric_limits<int>::max())));
  }
  void Stop() override { timer_.stop(); }

 private:
  QTimer timer_;
};

class QtTimerService : public TimerService {
 public:
  std::unique_ptr<TimerHandle> CreateTimer(std::function<void()> tick) override {
    return std::make_unique<QtTimerHandle>(std::move(tick));
  }
};

QtTimerService g_qt;
TimerService* g_service = &g_qt;

}  // namespace

TimerService* SetTimerService(TimerService* service) {
  TimerService* previous = g_service;
  g_service = service != nullptr ? service : &g_qt;
  // Qt's service is reported as nullptr, which this function takes as a request to restore it, so
  // the result can be passed straight back.
  return previous == &g_qt ? nullptr : previous;
}

TimerService& CurrentTimerService() { return *g_service; }
