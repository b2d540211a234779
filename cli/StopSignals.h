#pragma once
// Ctrl-C (SIGINT) and SIGTERM for the commands that play sound: from the
// construction of a StopSignals on, the two are held back in the calling
// thread and in every thread it starts afterwards (the sound player's
// included), so that neither kills the process while the sound is half
// stopped; the command asks for them with Wait and stops the sound itself
// (PlaySoundA(nullptr, nullptr, 0): a short fade), then ends as a stopped
// tool does. Construct it first, before any thread is started.
#include <chrono>

class StopSignals {
 public:
  StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // Waits at most `timeout` for either signal: the signal, or 0.
  int Wait(std::chrono::milliseconds timeout);

  // The exit status of a command that `signal` cut short: 128 + the signal
  // (130 for Ctrl-C), as shells report it.
  static int ExitStatus(int signal) { return 128 + signal; }
};
