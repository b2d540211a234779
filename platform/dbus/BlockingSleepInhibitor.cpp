#include "platform/dbus/BlockingSleepInhibitor.h"

#include <cstdlib>
#include <utility>

#include "platform/dbus/InhibitProtocol.h"
#include "platform/dbus/PrivateBus.h"

namespace platform {

using namespace inhibit;

namespace {
constexpr int kAskTimeoutMs = 3000;  // a portal may have to be started
}  // namespace

BlockingSleepInhibitor::BlockingSleepInhibitor(std::string application) : application_(std::move(application)) {}

BlockingSleepInhibitor::~BlockingSleepInhibitor() { Release(); }

void BlockingSleepInhibitor::Inhibit(const std::string& reason) {
  if (bus_ != nullptr) return;  // asked already
  // Without an address libdbus would start a bus of its own: none is asked.
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address == nullptr || *address == '\0') return;
  std::string why;
  bus_ = std::make_unique<PrivateBus>(DBUS_BUS_SESSION, why);
  if (bus_->Get() == nullptr) return;
  if (!AskPortal(reason)) AskScreenSaver(reason);
}

bool BlockingSleepInhibitor::AskPortal(const std::string& reason) {
  DBusMessage* call = dbus_message_new_method_call(kPortalService, kPortalPath, kPortalInterface, "Inhibit");
  if (call == nullptr) return false;
  const char* window = "";
  const char* key = "reason";
  const char* text = reason.c_str();
  DBusMessageIter args, options, entry, value;
  dbus_message_iter_init_append(call, &args);
  dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &window);
  const dbus_uint32_t flags = kSuspendAndIdle;
  dbus_message_iter_append_basic(&args, DBUS_TYPE_UINT32, &flags);
  dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "{sv}", &options);
  dbus_message_iter_open_container(&options, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
  dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key);
  dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "s", &value);
  dbus_message_iter_append_basic(&value, DBUS_TYPE_STRING, &text);
  dbus_message_iter_close_container(&entry, &value);
  dbus_message_iter_close_container(&options, &entry);
  dbus_message_iter_close_container(&args, &options);
  std::string why;
  DBusMessage* reply = bus_->Call(call, kAskTimeoutMs, why);
  if (reply == nullptr) return false;
  const char* handle = nullptr;
  DBusError error;
  dbus_error_init(&error);
  if (dbus_message_get_args(reply, &error, DBUS_TYPE_OBJECT_PATH, &handle, DBUS_TYPE_INVALID)) request_ = handle;
  dbus_error_free(&error);
  dbus_message_unref(reply);
  return !request_.empty();
}

bool BlockingSleepInhibitor::AskScreenSaver(const std::string& reason) {
  DBusMessage* call = dbus_message_new_method_call(kScreenSaverService, kScreenSaverPath, kScreenSaverInterface, "Inhibit");
  if (call == nullptr) return false;
  const char* application = application_.c_str();
  const char* text = reason.c_str();
  dbus_message_append_args(call, DBUS_TYPE_STRING, &application, DBUS_TYPE_STRING, &text, DBUS_TYPE_INVALID);
  std::string why;
  DBusMessage* reply = bus_->Call(call, kAskTimeoutMs, why);
  if (reply == nullptr) return false;
  DBusError error;
  dbus_error_init(&error);
  cookieHeld_ = dbus_message_get_args(reply, &error, DBUS_TYPE_UINT32, &cookie_, DBUS_TYPE_INVALID);
  dbus_error_free(&error);
  dbus_message_unref(reply);
  return cookieHeld_;
}

void BlockingSleepInhibitor::Release() {
  if (bus_ == nullptr || bus_->Get() == nullptr) {
    bus_.reset();
    return;
  }
  DBusMessage* call = nullptr;
  if (!request_.empty()) {
    call = dbus_message_new_method_call(kPortalService, request_.c_str(), kRequestInterface, "Close");
  } else if (cookieHeld_) {
    call = dbus_message_new_method_call(kScreenSaverService, kScreenSaverPath, kScreenSaverInterface, "UnInhibit");
    if (call != nullptr) dbus_message_append_args(call, DBUS_TYPE_UINT32, &cookie_, DBUS_TYPE_INVALID);
  }
  if (call != nullptr) {
    std::string why;
    if (DBusMessage* reply = bus_->Call(call, kReleaseTimeoutMs, why)) dbus_message_unref(reply);
  }
  request_.clear();
  cookieHeld_ = false;
  bus_.reset();
}

}  // namespace platform
