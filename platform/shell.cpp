#include "platform/shell.h"

namespace platform {
namespace {
// Placeholder until the xdg-open backend lands: refuses every request.
class RefusingShell : public ShellBackend {
 public:
  HINSTANCE ShellExecute(HWND, LPCSTR, LPCSTR, LPCSTR, LPCSTR, int) override {
    return reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(2));
  }
};
RefusingShell g_default;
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
