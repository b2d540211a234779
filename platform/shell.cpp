#include "platform/shell.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace platform {
namespace {

// Results as the program's callers read them: above 32 is success.
HINSTANCE Result(uintptr_t code) { return reinterpret_cast<HINSTANCE>(code); }
constexpr uintptr_t kFileNotFound = 2;
constexpr uintptr_t kNoAssociation = 31;
constexpr uintptr_t kHandedOn = 42;

// Only web addresses are opened: "http://" or "https://", a host, and no
// blank or control character anywhere.
bool IsWebAddress(const char* file) {
  if (file == nullptr) return false;
  const std::string text = file;
  std::string scheme;
  for (char c : text.substr(0, text.find("://"))) scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const size_t hostStart = text.find("://") + 3;
  if (text.find("://") == std::string::npos || (scheme != "http" && scheme != "https")) return false;
  if (hostStart >= text.size() || text[hostStart] == '/') return false;
  for (unsigned char c : text)
    if (c <= ' ' || c == 0x7F) return false;
  return true;
}

// The full path of a program found on PATH, or "".
std::string FindOnPath(const char* program) {
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    const size_t end = std::min(dirs.find(':', start), dirs.size());
    const std::string candidate = (end > start ? dirs.substr(start, end - start) : ".") + "/" + program;
    struct stat info {};
    if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
      return candidate;
    start = end + 1;
  }
  return "";
}

// How long the program waits for xdg-open's verdict. A launcher that finds
// no browser fails within a fraction of a second; one still running after
// this has started a browser that runs in the foreground (xdg-open waits for
// it on a desktop of its own), which is success.
constexpr int kVerdictMs = 1000;
// The watcher that reports the verdict ends by itself soon after the
// program has stopped listening, so a browser running in the foreground
// does not keep a copy of the program's process alive.
constexpr unsigned kWatcherSeconds = 3;

// Reads the watcher's one byte (xdg-open's exit status) within kVerdictMs.
// No byte in time, or the watcher gone without one: handed on.
bool LauncherFailed(int verdict) {
  pollfd ready{verdict, POLLIN, 0};
  int polled = 0;
  while ((polled = ::poll(&ready, 1, kVerdictMs)) < 0 && errno == EINTR) {
  }
  if (polled <= 0) return false;
  unsigned char status = 0;
  ssize_t got = 0;
  while ((got = ::read(verdict, &status, 1)) < 0 && errno == EINTR) {
  }
  return got == 1 && status != 0;
}

// In the watcher process (a fork of the program, so only async-signal-safe
// calls): starts xdg-open, waits for it and writes its exit status, 127 when
// it could not be run, 128 and more when a signal ended it.
[[noreturn]] void WatchLauncher(const char* program, char* const argv[], int verdict) {
  ::signal(SIGALRM, SIG_DFL);
  ::signal(SIGPIPE, SIG_DFL);
  sigset_t none;
  ::sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  ::alarm(kWatcherSeconds);
  const pid_t launcher = ::fork();
  if (launcher == 0) {
    ::execve(program, argv, environ);
    ::_exit(127);
  }
  // The watcher keeps nothing of the program's open but its verdict: a
  // terminal or a pipe the program writes to is not held open by it.
  if (verdict > 0) ::close_range(0, static_cast<unsigned>(verdict) - 1, 0);
  ::close_range(static_cast<unsigned>(verdict) + 1, ~0U, 0);
  int status = 0;
  unsigned char code = 126;
  if (launcher > 0) {
    while (::waitpid(launcher, &status, 0) < 0 && errno == EINTR) {
    }
    code = WIFEXITED(status) ? static_cast<unsigned char>(WEXITSTATUS(status))
                             : static_cast<unsigned char>(128 + WTERMSIG(status));
  }
  (void)!::write(verdict, &code, 1);
  ::_exit(0);
}

// Opens web addresses with xdg-open, started directly with its argument
// vector (no shell reads the address) in a process of its own that the
// program does not wait for beyond its verdict: a launcher that is missing,
// cannot be run or ends in failure within kVerdictMs is a failure.
class XdgOpenShell : public ShellBackend {
 public:
  HINSTANCE ShellExecute(HWND, LPCSTR verb, LPCSTR file, LPCSTR, LPCSTR, int) override {
    if (verb != nullptr && std::strcmp(verb, "open") != 0) return Result(kNoAssociation);
    if (!IsWebAddress(file)) return Result(kFileNotFound);
    const std::string program = FindOnPath("xdg-open");
    if (program.empty()) return Result(kNoAssociation);
    char* const argv[] = {const_cast<char*>("xdg-open"), const_cast<char*>(file), nullptr};
    int verdict[2];
    if (::pipe2(verdict, O_CLOEXEC) != 0) return Result(kNoAssociation);
    // Two forks: the middle process ends at once and is reaped here, so the
    // watcher and the browser's launcher never become zombies of the
    // program.
    const pid_t middle = ::fork();
    if (middle == 0) {
      ::close(verdict[0]);
      ::setsid();
      const pid_t watcher = ::fork();
      if (watcher == 0) WatchLauncher(program.c_str(), argv, verdict[1]);
      ::_exit(watcher < 0 ? 1 : 0);
    }
    ::close(verdict[1]);
    int status = 0;
    if (middle > 0) {
      while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
      }
    }
    const bool started = middle > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    const bool failed = !started || LauncherFailed(verdict[0]);
    ::close(verdict[0]);
    return Result(failed ? kNoAssociation : kHandedOn);
  }
};

XdgOpenShell g_default;
ShellBackend* g_backend = &g_default;

}  // namespace

ShellBackend* SetShellBackend(ShellBackend* backend) {
  ShellBackend* previous = g_backend;
  g_backend = backend != nullptr ? backend : &g_default;
  return previous == &g_default ? nullptr : previous;
}

HINSTANCE testing::RecordingShell::ShellExecute(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters,
                                                LPCSTR directory, int showCommand) {
  requests.push_back({owner, verb != nullptr ? verb : "", file != nullptr ? file : "", parameters != nullptr,
                      directory != nullptr, showCommand});
  return reinterpret_cast<HINSTANCE>(result);
}

}  // namespace platform

HINSTANCE ShellExecuteA(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory,
                        int showCommand) {
  return platform::g_backend->ShellExecute(owner, verb, file, parameters, directory, showCommand);
}
