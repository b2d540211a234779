#pragma once
// Keeps the desktop from suspending or locking for idleness while a
// programme plays, as the window program does: the desktop portal's Inhibit
// (suspend and idle) over the D-Bus session bus, or, where no portal
// answers it, the session's screen saver (org.freedesktop.ScreenSaver).
// No session bus, or neither service: nothing is held and nothing is said.
//
// The requests wait for their answers briefly (a portal may have to be
// started), before the programme's clock starts. The destructor gives the
// hold back; a process that dies ends it with its bus connection.
#include <cstdint>
#include <memory>
#include <string>

namespace platform {
class PrivateBus;
}

class SleepHold {
 public:
  explicit SleepHold(const std::string& reason);
  ~SleepHold();
  SleepHold(const SleepHold&) = delete;
  SleepHold& operator=(const SleepHold&) = delete;

 private:
  bool AskPortal(const std::string& reason);
  bool AskScreenSaver(const std::string& reason);

  std::unique_ptr<platform::PrivateBus> bus_;
  std::string request_;  // the portal's request, while held
  uint32_t cookie_ = 0;  // the screen saver's, while held
  bool cookieHeld_ = false;
};
