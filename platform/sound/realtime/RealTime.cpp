#include "platform/sound/realtime/RealTime.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <string>
#include <system_error>
#include <thread>

#include "platform/sound/Diagnostics.h"
#include "platform/sound/realtime/RealTimeKit.h"

namespace platform::sound {
namespace {

constexpr int kSoundPriority = 3;
// The service answers in milliseconds; one that does not is given up on
// soon, so no helper thread lingers.
constexpr int kServiceTimeoutMs = 500;

// An unprivileged process may take real-time priorities up to its
// RLIMIT_RTPRIO (0 unless the administrator raised it, as Debian does for
// the audio group once a real-time audio package is installed).
int SoundPriority() {
  rlimit limit{};
  if (getrlimit(RLIMIT_RTPRIO, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur > 0 &&
      limit.rlim_cur < rlim_t{kSoundPriority}) {
    return static_cast<int>(limit.rlim_cur);
  }
  return kSoundPriority;
}

}  // namespace

bool TryRealTimePriority() {
  sched_param param{};
  param.sched_priority = SoundPriority();
  return pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0;
}

void AskForRealTimePriority() {
  if (TryRealTimePriority()) return;
  const pid_t thread = gettid();
  try {
    std::thread([thread] {
      pthread_setname_np(pthread_self(), kAskThreadName);  // so that a look at the process tells it
      std::string why;
      if (!AskRealTimeKit(thread, kSoundPriority, kServiceTimeoutMs, why)) Report("RealtimeKit", why.c_str());
    }).detach();
  } catch (const std::system_error& error) {  // no thread to spare: the sound plays as it is
    Report("RealtimeKit", error.what());
  }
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

}  // namespace platform::sound
