#include "platform/sound/realtime/RealTimeKit.h"

#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/dbus/PrivateBus.h"

namespace platform::sound {
namespace {

constexpr const char* kService = "org.freedesktop.RealtimeKit1";
constexpr const char* kPath = "/org/freedesktop/RealtimeKit1";
constexpr const char* kProperties = "org.freedesktop.DBus.Properties";

// One of the service's integer properties; the service gives them as
// 32-bit (priority, nice level) or 64-bit (time) values.
bool ReadInteger(const PrivateBus& bus, const char* name, int timeoutMs, int64_t& value, std::string& why) {
  DBusMessage* call = dbus_message_new_method_call(kService, kPath, kProperties, "Get");
  const char* interface = kService;
  if (call != nullptr)
    dbus_message_append_args(call, DBUS_TYPE_STRING, &interface, DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID);
  DBusMessage* reply = bus.Call(call, timeoutMs, why);
  if (reply == nullptr) return false;
  bool read = false;
  DBusMessageIter args, variant;
  if (dbus_message_iter_init(reply, &args) && dbus_message_iter_get_arg_type(&args) == DBUS_TYPE_VARIANT) {
    dbus_message_iter_recurse(&args, &variant);
    const int type = dbus_message_iter_get_arg_type(&variant);
    if (type == DBUS_TYPE_INT32) {
      dbus_int32_t v = 0;
      dbus_message_iter_get_basic(&variant, &v);
      value = v;
      read = true;
    } else if (type == DBUS_TYPE_INT64) {
      dbus_int64_t v = 0;
      dbus_message_iter_get_basic(&variant, &v);
      value = v;
      read = true;
    }
  }
  dbus_message_unref(reply);
  if (!read) why = std::string("unexpected value of ") + name;
  return read;
}

// The service refuses a process whose real-time threads could run longer
// than `maxMicroseconds` without sleeping.
bool LimitRealTimeRun(int64_t maxMicroseconds, std::string& why) {
  if (maxMicroseconds <= 0) {
    why = "no RTTimeUSecMax";
    return false;
  }
  rlimit limit{};
  if (getrlimit(RLIMIT_RTTIME, &limit) != 0) limit = {RLIM_INFINITY, RLIM_INFINITY};
  const auto most = static_cast<rlim_t>(maxMicroseconds);
  limit.rlim_max = std::min(limit.rlim_max, most);
  limit.rlim_cur = std::min(limit.rlim_cur, limit.rlim_max);
  if (setrlimit(RLIMIT_RTTIME, &limit) == 0) return true;
  why = std::string("setrlimit(RLIMIT_RTTIME): ") + std::strerror(errno);
  return false;
}

bool MakeThreadRealtime(const PrivateBus& bus, pid_t thread, int priority, int timeoutMs, std::string& why) {
  DBusMessage* call = dbus_message_new_method_call(kService, kPath, kService, "MakeThreadRealtime");
  const dbus_uint64_t id = static_cast<dbus_uint64_t>(thread);
  const dbus_uint32_t level = static_cast<dbus_uint32_t>(priority);
  if (call != nullptr)
    dbus_message_append_args(call, DBUS_TYPE_UINT64, &id, DBUS_TYPE_UINT32, &level, DBUS_TYPE_INVALID);
  DBusMessage* reply = bus.Call(call, timeoutMs, why);
  if (reply == nullptr) return false;
  dbus_message_unref(reply);
  return true;
}

}  // namespace

bool AskRealTimeKit(pid_t thread, int priority, int timeoutMs, std::string& why) {
  const PrivateBus bus(DBUS_BUS_SYSTEM, why);
  if (bus.Get() == nullptr) return false;
  int64_t most = 0, maxRun = 0;
  if (!ReadInteger(bus, "MaxRealtimePriority", timeoutMs, most, why)) return false;
  if (most < 1) {
    why = "the service grants no real-time priority";
    return false;
  }
  if (!ReadInteger(bus, "RTTimeUSecMax", timeoutMs, maxRun, why) || !LimitRealTimeRun(maxRun, why)) return false;
  return MakeThreadRealtime(bus, thread, static_cast<int>(std::min<int64_t>(priority, most)), timeoutMs, why);
}

}  // namespace platform::sound
