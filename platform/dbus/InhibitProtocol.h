#pragma once
// The desktop's two ways of being kept awake over the session bus, as both
// of the program's inhibitors speak them:
//  - the desktop portal: Inhibit(window, flags, {"reason": text}) gives a
//    request's object path, whose Close gives it back;
//  - where no portal answers: the session's screen saver, Inhibit(application,
//    reason) gives a cookie, which UnInhibit(cookie) gives back.
#include <cstdint>

namespace platform::inhibit {

constexpr const char* kPortalService = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kPortalInterface = "org.freedesktop.portal.Inhibit";
constexpr const char* kRequestInterface = "org.freedesktop.portal.Request";
constexpr const char* kScreenSaverService = "org.freedesktop.ScreenSaver";
constexpr const char* kScreenSaverPath = "/org/freedesktop/ScreenSaver";
constexpr const char* kScreenSaverInterface = "org.freedesktop.ScreenSaver";
// The portal's flags: suspending, and the session going idle (screen lock).
constexpr uint32_t kSuspendAndIdle = 4 | 8;
// A release waits this long for the service to take it, so that it is
// not lost when the program ends right after.
constexpr int kReleaseTimeoutMs = 2000;

}  // namespace platform::inhibit
