#include "platform/alsa/RealTimeKit.h"

namespace platform::alsa {

// Built without libdbus: the service cannot be asked.
bool AskRealTimeKit(pid_t, int, int, std::string& why) {
  why = "built without D-Bus";
  return false;
}

}  // namespace platform::alsa
