#pragma once
// The tool's sleep inhibitor: the desktop portal's Inhibit (suspend and
// idle) over the D-Bus session bus, or, where no portal answers it, the
// session's screen saver, each call waiting for its answer. No session bus,
// or neither service: nothing is held and nothing is said.
//
// The request waits briefly (a portal may have to be started) before the
// programme's clock starts. A process that dies ends the hold with its bus
// connection.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/SleepInhibitor.h"

namespace platform {

class PrivateBus;

class BlockingSleepInhibitor : public SleepInhibitor {
 public:
  // `application` names the program to the screen saver.
  explicit BlockingSleepInhibitor(std::string application);
  ~BlockingSleepInhibitor() override;
  BlockingSleepInhibitor(const BlockingSleepInhibitor&) = delete;
  BlockingSleepInhibitor& operator=(const BlockingSleepInhibitor&) = delete;

  void Inhibit(const std::string& reason) override;
  void Release() override;

 private:
  bool AskPortal(const std::string& reason);
  bool AskScreenSaver(const std::string& reason);

  std::string application_;
  std::unique_ptr<PrivateBus> bus_;
  std::string request_;  // the portal's request, while held
  uint32_t cookie_ = 0;  // the screen saver's, while held
  bool cookieHeld_ = false;
};

}  // namespace platform
