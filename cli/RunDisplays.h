#pragma once
// Where a programme run shows itself: on a terminal, one status line redrawn
// in place (only when its text changes); elsewhere, one plain line per step
// and no control codes. Both write to a file descriptor, unbuffered, and
// carry on if it is closed (a pipe whose reader went away).
#include <string>

#include "programme/ProgrammeRunner.h"

class TerminalDisplay : public RunDisplay {
 public:
  explicit TerminalDisplay(int fd) : fd_(fd) {}
  void StepStarted(const RunStatus& status) override { Draw(status); }
  void Update(const RunStatus& status) override { Draw(status); }
  void Suspending() override;
  void Ended(RunOutcome outcome) override;

 private:
  void Draw(const RunStatus& status);
  int Width() const;

  int fd_;
  std::string shown_;  // the line on the screen; empty when there is none
};

class PlainDisplay : public RunDisplay {
 public:
  explicit PlainDisplay(int fd) : fd_(fd) {}
  void StepStarted(const RunStatus& status) override;
  void Update(const RunStatus&) override {}
  void Suspending() override {}
  void Ended(RunOutcome outcome) override;

 private:
  int fd_;
  int lastStep_ = 0;  // a step goes on after Ctrl-Z without a second line
};
