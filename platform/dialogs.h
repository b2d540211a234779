#pragma once
// The message box, under the name and flag values the program calls it by.
// Every call goes to the process-wide backend: the GUI installs one that
// shows a real box; the default writes the message to stderr and answers
// IDOK; tests install a recording double.
#include <string>
#include <vector>

#include "platform/wintypes.h"

constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_ICONERROR = 0x00000010;
constexpr int IDOK = 1;

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

namespace platform {

class DialogBackend {
 public:
  virtual ~DialogBackend() = default;
  virtual int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) = 0;
};

// Installs a backend for the whole process (not owned; nullptr restores the
// default) and returns the one it replaces.
DialogBackend* SetDialogBackend(DialogBackend* backend);

namespace testing {
// Records each box and answers IDOK at once.
class RecordingDialogs : public DialogBackend {
 public:
  struct Box {
    HWND owner;
    std::string text;
    std::string caption;
    UINT type;
  };
  int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) override;
  std::vector<Box> boxes;
};
}  // namespace testing

}  // namespace platform
