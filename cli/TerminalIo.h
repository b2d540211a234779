#pragma once
// The programme run's real clock, keys and signals (RunIo): the monotonic
// clock; keys from standard input, read one by one on a terminal (no echo,
// no line editing); and the stop signals through a signalfd, so that a
// signal is an event of the run like a key, never an interruption.
//
// The terminal's settings are restored however the tool ends: by the
// destructor, on Ctrl-Z while the process is stopped, and by a handler for
// the fatal signals (a crash) before the signal takes its course. A tool
// running in the background leaves the terminal alone and reads no keys.
#include <csignal>

#include "programme/ProgrammeRunner.h"
#include "cli/StopSignals.h"

// The signals that pause a run: SIGTSTP, and SIGCONT, which TerminalIo
// watches to take the terminal back (beside the tool's stop signals, held
// by the caller's StopSignals). Held back in every thread from here on
// (threads inherit the mask), so call it before the sound player starts one.
void BlockPauseSignals();

class TerminalIo : public RunIo {
 public:
  TerminalIo();
  ~TerminalIo() override;
  TerminalIo(const TerminalIo&) = delete;
  TerminalIo& operator=(const TerminalIo&) = delete;

  RunTime Now() override;
  RunEvent WaitUntil(RunTime until) override;
  void Suspend() override;

  // The stop signal that ended the run, 0 if none.
  int StopSignal() const { return stopSignal_; }

 private:
  void TakeTerminal();
  // A byte read from standard input as an event, if it is a key of the run.
  static std::optional<RunEvent> KeyEvent(char key);
  std::optional<RunEvent> ReadKeys();
  std::optional<RunEvent> ReadSignal();

  int signalFd_ = -1;
  bool readKeys_ = true;  // standard input is open and ours to read
  int stopSignal_ = 0;
};
