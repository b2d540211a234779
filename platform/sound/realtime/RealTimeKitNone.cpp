#include "platform/sound/realtime/RealTimeKit.h"

namespace platform::sound {

// Built without libdbus: the service cannot be asked.
bool AskRealTimeKit(pid_t, int, int, std::string& why) {
  why = "built without D-Bus";
  return false;
}

}  // namespace platform::sound
