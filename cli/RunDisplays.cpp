#include "cli/RunDisplays.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

#include "programme/StatusLine.h"

namespace {

constexpr int kDefaultWidth = 80;
constexpr const char* kClearToEnd = "\x1b[K";

void Write(int fd, const std::string& text) {
  for (size_t done = 0; done < text.size();) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // nobody reads: the run goes on regardless
    done += static_cast<size_t>(n);
  }
}

}  // namespace

int TerminalDisplay::Width() const {
  winsize size{};
  // Some terminals report 0 columns, which counts as unknown.
  if (ioctl(fd_, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return kDefaultWidth;
}

void TerminalDisplay::Draw(const RunStatus& status) {
  const std::string line = StatusLineText(status, Width());
  if (line == shown_) return;
  // The carriage return overwrites the old line, and the clear removes what a longer one leaves
  // behind.
  Write(fd_, "\r" + line + kClearToEnd);
  shown_ = line;
}

void TerminalDisplay::Suspending() {
  if (!shown_.empty()) Write(fd_, "\n");
  // Forgetting the line makes the next Draw write it again, even if its text is the same.
  shown_.clear();
}

void TerminalDisplay::Ended(RunOutcome outcome) {
  if (!shown_.empty()) Write(fd_, "\n");
  shown_.clear();
  if (outcome == RunOutcome::kCompleted) Write(fd_, "End\n");
}

void PlainDisplay::StepStarted(const RunStatus& status) {
  // Steps count from 1, so the initial 0 matches none.
  if (status.step->number == lastStep_) return;
  lastStep_ = status.step->number;
  Write(fd_, StepLineText(status));
}

void PlainDisplay::Ended(RunOutcome outcome) {
  if (outcome == RunOutcome::kCompleted) Write(fd_, "End\n");
}
