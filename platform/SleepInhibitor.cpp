#include "platform/SleepInhibitor.h"

namespace platform {

namespace {
SleepInhibitor* g_inhibitor = nullptr;
}  // namespace

SleepInhibitor* SetSleepInhibitor(SleepInhibitor* inhibitor) {
  SleepInhibitor* previous = g_inhibitor;
  g_inhibitor = inhibitor;
  return previous;
}

SleepInhibitor* CurrentSleepInhibitor() { return g_inhibitor; }

SleepHold::SleepHold(SleepInhibitor* inhibitor, const std::string& reason) : inhibitor_(inhibitor) {
  if (inhibitor_ != nullptr) inhibitor_->Inhibit(reason);
}

SleepHold::~SleepHold() {
  if (inhibitor_ != nullptr) inhibitor_->Release();
}

}  // namespace platform
