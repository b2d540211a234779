#pragma once
// Real-time priority from the desktop's RealtimeKit service, on the system
// bus, for a user whose own request the kernel refuses (Debian gives users
// an RLIMIT_RTPRIO of 0). The service grants a thread of the asking process
// a round-robin real-time priority, up to its MaxRealtimePriority, once the
// process has an RLIMIT_RTTIME at or below its RTTimeUSecMax: a real-time
// thread that runs longer than that without sleeping is stopped by the
// kernel (SIGXCPU, then SIGKILL), so a runaway cannot hang the desktop.
// The sound's threads sleep between writes, every few milliseconds.
//
// The bus is the one libdbus takes for the system bus:
// DBUS_SYSTEM_BUS_ADDRESS when set, else the system's own socket.
#include <sys/types.h>

#include <string>

namespace platform::sound {

// Asks the service to make thread `thread` (a kernel thread id of this
// process) real-time at `priority`, or at the service's maximum if that is
// lower; sets RLIMIT_RTTIME first, keeping a lower limit the process has.
// Waits at most `timeoutMs` for each of the service's answers. Returns
// whether it was granted; otherwise `why` says why not.
bool AskRealTimeKit(pid_t thread, int priority, int timeoutMs, std::string& why);

}  // namespace platform::sound
