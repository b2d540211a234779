/*
 * Keeps one global inhibitor pointer, through which a SleepHold pairs its Inhibit with a Release.
 */
#include "gui/SleepInhibitor.h"

namespace {
SleepInhibitor* g_inhibitor = nullptr;
}  // namespace

SleepInhibitor* SetSleepInhibitor(SleepInhibitor* inhibitor) {
  SleepInhibitor* previous = g_inhibitor;
  g_inhibitor = inhibitor;
  return previous;
}

SleepInhibitor* CurrentSleepInhibitor() { return g_inhibitor; }

// The pointer is copied, so a later SetSleepInhibitor does not redirect the release; the inhibitor
// must outlive the hold.
SleepHold::SleepHold(const std::string& reason) : inhibitor_(g_inhibitor) {
  if (inhibitor_ != nullptr) inhibitor_->Inhibit(reason);
}

SleepHold::~SleepHold() {
  if (inhibitor_ != nullptr) inhibitor_->Release();
}
