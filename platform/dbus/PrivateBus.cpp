/*
 * Opens an unshared libdbus connection, makes blocking calls on it and closes it on destruction,
 * turning libdbus errors into text for the caller.
 */
#include "platform/dbus/PrivateBus.h"

namespace platform {

PrivateBus::PrivateBus(DBusBusType type, std::string& why) {
  DBusError error;
  dbus_error_init(&error);
  bus_ = dbus_bus_get_private(type, &error);
  if (bus_ == nullptr) why = std::string("no bus: ") + (error.message ? error.message : "unknown");
  // Frees the message, so `why` has to take its copy first.
  dbus_error_free(&error);
  if (bus_ != nullptr) dbus_connection_set_exit_on_disconnect(bus_, false);
}

PrivateBus::~PrivateBus() {
  if (bus_ == nullptr) return;
  // libdbus wants a private connection closed before its last reference goes.
  dbus_connection_close(bus_);
  dbus_connection_unref(bus_);
}

DBusMessage* PrivateBus::Call(DBusMessage* call, int timeoutMs, std::string& why) const {
  if (call == nullptr) {
    why = "out of memory";
    return nullptr;
  }
  DBusError error;
  dbus_error_init(&error);
  DBusMessage* reply = dbus_connection_send_with_reply_and_block(bus_, call, timeoutMs, &error);
  // Sending does not use up the caller's reference, so it is dropped here whether or not a reply
  // came.
  dbus_message_unref(call);
  if (reply == nullptr) {
    why = std::string(error.name ? error.name : "no reply") + ": " + (error.message ? error.message : "");
  }
  dbus_error_free(&error);
  return reply;
}

}  // namespace platform
