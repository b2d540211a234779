/*
 * Routes message boxes through one process-wide backend pointer, which is never null because the
 * stderr backend stands in when none is installed.
 */
#include "platform/dialogs.h"

#include <cstdio>

namespace platform {
namespace {
class StderrDialogs : public DialogBackend {
 public:
  int MessageBox(HWND, LPCSTR text, LPCSTR caption, UINT) override {
    std::fprintf(stderr, "%s: %s\n", caption != nullptr ? caption : "", text != nullptr ? text : "");
    return IDOK;
  }
};
StderrDialogs g_default;
DialogBackend* g_backend = &g_default;
}  // namespace

DialogBackend* SetDialogBackend(DialogBackend* backend) {
  DialogBackend* previous = g_backend;
  g_backend = backend != nullptr ? backend : &g_default;
  // The default is reported as nullptr, so a caller can hand the result back later to restore what
  // was there.
  return previous == &g_default ? nullptr : previous;
}

int testing::RecordingDialogs::MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  // Copies the strings, so a box outlives the caller's buffers.
  boxes.push_back({owner, text != nullptr ? text : "", caption != nullptr ? caption : "", type});
  return IDOK;
}

}  // namespace platform

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  return platform::g_backend->MessageBox(owner, text, caption, type);
}
