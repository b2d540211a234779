#include "platform/HeldSignals.h"

#include <cerrno>
#include <ctime>

#include <pthread.h>

namespace platform {

HeldSignals::HeldSignals(const sigset_t& held, std::initializer_list<int> takenBack) {
  sigemptyset(&takeBack_);
  pthread_sigmask(SIG_BLOCK, &held, &old_);
  sigset_t pending;
  sigpending(&pending);
  for (const int signal : takenBack)
    if (sigismember(&held, signal) == 1 && sigismember(&old_, signal) != 1 && sigismember(&pending, signal) != 1)
      sigaddset(&takeBack_, signal);
}

HeldSignals::~HeldSignals() {
  sigset_t pending;
  sigpending(&pending);
  for (int signal = 1; signal < NSIG; ++signal) {
    if (sigismember(&takeBack_, signal) != 1 || sigismember(&pending, signal) != 1) continue;
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, signal);
    const timespec now{};
    while (sigtimedwait(&one, nullptr, &now) < 0 && errno == EINTR) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &old_, nullptr);
}

sigset_t HeldSignals::All() {
  sigset_t all;
  sigfillset(&all);
  return all;
}

sigset_t HeldSignals::Of(std::initializer_list<int> signals) {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : signals) sigaddset(&set, signal);
  return set;
}

}  // namespace platform
