#pragma once
// A sleep inhibitor for tests: records each request and release, in order.
#include <string>
#include <vector>

#include "platform/SleepInhibitor.h"

namespace platform::testing {

class RecordingSleepInhibitor : public SleepInhibitor {
 public:
  void Inhibit(const std::string& reason) override {
    calls.push_back("inhibit: " + reason);
    held = true;
  }
  void Release() override {
    calls.push_back("release");
    held = false;
  }
  std::vector<std::string> calls;
  bool held = false;
};

}  // namespace platform::testing
