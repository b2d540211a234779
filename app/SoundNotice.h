#pragma once
// The notice that a step's sound could not start. It is a box of its own,
// not modal: it says the failure while the run goes on under it (the timer
// still ends the steps, and a later step whose sound works is heard), and
// the user closes it when it suits them. It belongs to the progress dialog,
// so that it stays above it and takes its input while the dialog is modal.
#include <string>

class QWidget;

namespace app {

// The object name of the notice's window, for those who look for it.
inline constexpr const char* kSoundNoticeName = "soundNotice";

// Shows the notice over `owner` (an error icon, OK, the title as caption)
// and returns at once; one still open from an earlier run takes the new
// reason instead. The box deletes itself when closed.
void ShowSoundNotice(QWidget* owner, const std::string& title, const std::string& reason);

}  // namespace app
