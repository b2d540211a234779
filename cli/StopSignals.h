#pragma once
// The tool's one rule for the signals that stop it; every command keeps it.
//
//   signal                         what the tool does            exit status
//   -----------------------------  ----------------------------  -----------
//   SIGINT (Ctrl-C), SIGTERM,      stops the sound with its      128 + N, by
//   SIGHUP (the terminal went),    5 ms fade; gives back what    the signal
//   SIGQUIT (Ctrl-\)               it took: the program's        itself
//                                  volume, the terminal's
//                                  settings, the sleep hold;
//                                  removes an unfinished export
//   SIGPIPE (the reader of its     the same, and says nothing,   141, by the
//   output has gone)               as filters do                 signal
//   q in tonegen programme         the same: the user's choice   0
//   SIGTSTP (Ctrl-Z) in programme  pauses: silence, the          -
//                                  terminal given back, until
//                                  SIGCONT
//
// "By the signal itself": once all is given back, the command ends by the
// signal's default action (EndBySignal), so that the shell reports 128 + N
// (130 for Ctrl-C, 143 for SIGTERM) and a script that ran the tool stops
// too, as it would had the tool not caught the signal.
//
// The commands that play or export hold these signals back in every thread
// from before the sound player starts one (threads inherit the mask): a
// StopSignals, made first. They then take a signal as an event (play waits
// for it, the programme run reads it beside the keys, the export looks for
// it between loops and after a failed write), never as an interruption.
// render, store and the lists have nothing to give back: a signal ends them
// by its default action at once (the file render writes has no name until
// it is whole, on file systems with unnamed files: see OutputFile.h), and a
// write to standard output that finds its reader gone ends them by SIGPIPE,
// quietly. main puts SIGPIPE's default action back first, in case the tool
// was started with it ignored.
#include <csignal>
#include <chrono>

class StopSignals {
 public:
  // Holds the stop signals back in the calling thread, and so in the
  // threads it starts from now on.
  StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // Waits at most `timeout` for one of them: the signal, or 0.
  int Wait(std::chrono::milliseconds timeout);
  // One that came meanwhile, without waiting; 0 if none.
  int Pending() { return Wait(std::chrono::milliseconds(0)); }

  // SIGINT, SIGTERM, SIGHUP, SIGQUIT and SIGPIPE.
  static sigset_t Set();
};

// Ends the process by `signal` with its default action, as it would have
// ended had the tool not held the signal back (the shell then sees it).
[[noreturn]] void EndBySignal(int signal);
