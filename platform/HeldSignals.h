#pragma once
// Signals held back for the length of a scope, on the calling thread.
//
// A signal sent meanwhile waits and arrives when the scope ends, except the
// ones named as taken back: SIGPIPE and SIGXFSZ, which a write raises for
// itself (a reader gone, a file-size limit) and whose failure the write
// already reports (EPIPE, EFBIG). A taken-back signal that was pending
// before the scope stays pending.
#include <csignal>
#include <initializer_list>

namespace platform {

class HeldSignals {
 public:
  // Holds `held`; takes back those of `takenBack` raised meanwhile.
  HeldSignals(const sigset_t& held, std::initializer_list<int> takenBack);
  ~HeldSignals();
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;

  // Every signal that can be held (all but SIGKILL and SIGSTOP).
  static sigset_t All();
  // Only the given ones.
  static sigset_t Of(std::initializer_list<int> signals);

 private:
  sigset_t old_{}, takeBack_{};
};

}  // namespace platform
