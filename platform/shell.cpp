#include "platform/shell.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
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

// Opens web addresses with xdg-open, started directly with its argument
// vector (no shell reads the address) in a process of its own that the
// program does not wait for.
class XdgOpenShell : public ShellBackend {
 public:
  HINSTANCE ShellExecute(HWND, LPCSTR verb, LPCSTR file, LPCSTR, LPCSTR, int) override {
    if (verb != nullptr && std::strcmp(verb, "open") != 0) return Result(kNoAssociation);
    if (!IsWebAddress(file)) return Result(kFileNotFound);
    const std::string program = FindOnPath("xdg-open");
    if (program.empty()) return Result(kNoAssociation);
    char* const argv[] = {const_cast<char*>("xdg-open"), const_cast<char*>(file), nullptr};
    // Two forks: the middle process ends at once and is reaped here, so the
    // browser's launcher never becomes a zombie of the program. Between fork
    // and exec only async-signal-safe calls.
    const pid_t middle = ::fork();
    if (middle < 0) return Result(kNoAssociation);
    if (middle == 0) {
      ::setsid();
      const pid_t launcher = ::fork();
      if (launcher == 0) {
        ::execve(program.c_str(), argv, environ);
        ::_exit(127);
      }
      ::_exit(launcher < 0 ? 1 : 0);
    }
    int status = 0;
    while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
    }
    return Result(WIFEXITED(status) && WEXITSTATUS(status) == 0 ? kHandedOn : kNoAssociation);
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
  return reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(42));
}

}  // namespace platform

HINSTANCE ShellExecuteA(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory,
                        int showCommand) {
  return platform::g_backend->ShellExecute(owner, verb, file, parameters, directory, showCommand);
}
