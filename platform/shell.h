#pragma once
// Opening a document or web address with the user's default program, under
// the name the program calls it by. The result is a value above 32 when the
// request was handed on, 32 or less when it failed.
#include <string>
#include <vector>

#include "platform/wintypes.h"

constexpr int SW_HIDE = 0;

HINSTANCE ShellExecuteA(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory,
                        int showCommand);

namespace platform {

class ShellBackend {
 public:
  virtual ~ShellBackend() = default;
  virtual HINSTANCE ShellExecute(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters,
                                 LPCSTR directory, int showCommand) = 0;
};

// Installs a backend for the whole process (not owned; nullptr restores the
// default, which opens http and https addresses with xdg-open) and returns
// the one it replaces. The default fails when xdg-open is missing, cannot be
// run, or ends in failure within a second (it found no browser); one still
// running then has started a browser.
ShellBackend* SetShellBackend(ShellBackend* backend);

namespace testing {
// Records each request and answers `result` (success unless a test says).
class RecordingShell : public ShellBackend {
 public:
  struct Request {
    HWND owner;
    std::string verb, file;
    bool hasParameters, hasDirectory;
    int showCommand;
  };
  HINSTANCE ShellExecute(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory,
                         int showCommand) override;
  std::vector<Request> requests;
  uintptr_t result = 42;
};
}  // namespace testing

}  // namespace platform
