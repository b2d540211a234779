#pragma once
// A private connection to a D-Bus bus, for a few calls that wait for their
// answers (the desktop's sleep inhibition, its real-time priority service).
// Private, so that it is closed when it goes, whatever else in the process
// uses the bus; a bus that goes away meanwhile does not end the process,
// as libdbus would by default.
#include <dbus/dbus.h>

#include <string>

namespace platform {

class PrivateBus {
 public:
  // Connects to the bus of `type`; Get() is nothing when that fails, with
  // the reason in `why`.
  PrivateBus(DBusBusType type, std::string& why);
  ~PrivateBus();
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;

  DBusConnection* Get() const { return bus_; }

  // Sends `call` (taking it) and waits up to `timeoutMs` for the reply:
  // the reply (the caller's to unref), or nothing with `why`.
  DBusMessage* Call(DBusMessage* call, int timeoutMs, std::string& why) const;

 private:
  DBusConnection* bus_ = nullptr;
};

}  // namespace platform
