/*
 * Blocks SIGINT and SIGTERM, then collects them with sigtimedwait, which needs them blocked:
 * otherwise their default action would end the process first.
 */
#include "cli/StopSignals.h"

#include <pthread.h>

#include <cerrno>
#include <csignal>

namespace {

sigset_t StopSet() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  return set;
}

}  // namespace

StopSignals::StopSignals() {
  const sigset_t set = StopSet();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

int StopSignals::Wait(std::chrono::milliseconds timeout) {
  const sigset_t set = StopSet();
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(timeout);
  const timespec wait{static_cast<time_t>(seconds.count()),
                      static_cast<long>(std::chrono::nanoseconds(timeout - seconds).count())};
  // A timeout and an interruption by another signal's handler both give -1, so 0 may come back
  // before the time is up.
  const int signal = sigtimedwait(&set, nullptr, &wait);
  return signal > 0 ? signal : 0;
}
