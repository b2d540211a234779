#pragma once
// Keeping the desktop awake while the program plays: a request that the
// desktop neither suspends nor locks the screen for idleness.
//
// An inhibitor answers the requests: the window program installs the
// desktop's over D-Bus for the whole process (gui/DBusSleepInhibitor, which
// never waits for an answer), the tool uses one that waits for its answers
// (platform/dbus/BlockingSleepInhibitor), tests a recording double. A
// SleepHold holds the request for as long as it lives, so whatever ends a
// run gives it back. One thread at a time.
#include <string>

namespace platform {

class SleepInhibitor {
 public:
  virtual ~SleepInhibitor() = default;
  // Asks the desktop not to suspend or lock for idleness, giving the reason.
  // Nobody to ask is no error: the program carries on.
  virtual void Inhibit(const std::string& reason) = 0;
  // Gives the request back; nothing when none is held.
  virtual void Release() = 0;
};

// Installs the process-wide inhibitor (not owned; nullptr for none) and
// returns the one it replaces.
SleepInhibitor* SetSleepInhibitor(SleepInhibitor* inhibitor);
SleepInhibitor* CurrentSleepInhibitor();

// Holds the desktop awake from construction to destruction, through the
// given inhibitor, or the one installed at construction.
class SleepHold {
 public:
  explicit SleepHold(const std::string& reason) : SleepHold(CurrentSleepInhibitor(), reason) {}
  SleepHold(SleepInhibitor* inhibitor, const std::string& reason);
  ~SleepHold();
  SleepHold(const SleepHold&) = delete;
  SleepHold& operator=(const SleepHold&) = delete;

 private:
  SleepInhibitor* inhibitor_;
};

}  // namespace platform
