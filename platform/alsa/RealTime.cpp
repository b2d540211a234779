#include "platform/alsa/RealTime.h"

#include <pthread.h>
#include <sched.h>

namespace platform::alsa {
namespace {

constexpr int kSoundPriority = 3;

}  // namespace

void TryRealTimePriority() {
  sched_param param{};
  param.sched_priority = kSoundPriority;
  pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
}

ScopedRealTimePriority::ScopedRealTimePriority() {
  sched_param param{};
  saved_ = pthread_getschedparam(pthread_self(), &policy_, &param) == 0;
  priority_ = param.sched_priority;
  if (saved_) TryRealTimePriority();
}

ScopedRealTimePriority::~ScopedRealTimePriority() {
  if (!saved_) return;
  sched_param param{};
  param.sched_priority = priority_;
  pthread_setschedparam(pthread_self(), policy_, &param);
}

}  // namespace platform::alsa
