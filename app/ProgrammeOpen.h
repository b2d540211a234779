#pragma once
// The programme file named on the program's command line: read by the same
// reader as the tool's, and when it gives no programme, what the user is
// told, on standard error and in a message box over the main window. The
// program then opens with the built-in programme: it stays useful, and the
// box says which programme the start button runs.
#include <optional>
#include <string>

#include "programme/Programme.h"

class QWidget;

namespace app {

// What a file that gives no programme makes the program say: one line for
// standard error (as the tool's, "mine.orvanta:4: ..."), and the box's text
// in Hungarian, naming the file and the line, with the reader's reason.
struct ProgrammeOpenFailure {
  std::string line;
  std::string box;
};

std::optional<ProgrammeOpenFailure> OpenProgrammeFile(const std::string& path, Programme& programme);

// The failure's box, titled `title`, over `owner` once the windows are up;
// it holds the main window until it is closed.
void ShowProgrammeFailure(QWidget* owner, const std::string& title, const std::string& text);

}  // namespace app
