#include "cli/TerminalIo.h"

#include <poll.h>
#include <sys/signalfd.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// The terminal's settings as found, while the run has changed them. Read
// by the fatal-signal handler, hence plain globals it may touch.
struct termios g_saved;
volatile sig_atomic_t g_changed = 0;

void RestoreTerminal() {
  if (g_changed == 0) return;
  tcsetattr(STDIN_FILENO, TCSANOW, &g_saved);  // async-signal-safe
  g_changed = 0;
}

void OnFatalSignal(int signal) {
  RestoreTerminal();
  // SA_RESETHAND put the default action back: the signal now takes its course.
  raise(signal);
}

void CatchFatalSignals() {
  struct sigaction action {};
  action.sa_handler = OnFatalSignal;
  action.sa_flags = SA_RESETHAND | SA_NODEFER;
  sigemptyset(&action.sa_mask);
  for (const int signal : kFatalSignals) sigaction(signal, &action, nullptr);
}

sigset_t StopSignalSet() {
  sigset_t set = StopSignals::Set();
  sigaddset(&set, SIGTSTP);
  sigaddset(&set, SIGCONT);
  return set;
}

// Whether standard input is the terminal this process group has in front.
bool InForeground() { return isatty(STDIN_FILENO) && tcgetpgrp(STDIN_FILENO) == getpgrp(); }

}  // namespace

void BlockPauseSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  sigaddset(&set, SIGCONT);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

TerminalIo::TerminalIo() {
  const sigset_t set = StopSignalSet();
  signalFd_ = signalfd(-1, &set, SFD_CLOEXEC);
  CatchFatalSignals();
  TakeTerminal();
}

TerminalIo::~TerminalIo() {
  RestoreTerminal();
  if (signalFd_ >= 0) close(signalFd_);
}

void TerminalIo::TakeTerminal() {
  if (!isatty(STDIN_FILENO)) return;  // keys come as plain bytes, if at all
  readKeys_ = InForeground();
  if (!readKeys_ || g_changed != 0) return;
  struct termios raw;
  if (tcgetattr(STDIN_FILENO, &g_saved) != 0) return;
  raw = g_saved;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);  // ISIG stays: Ctrl-C is SIGINT
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  g_changed = 1;
  if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) g_changed = 0;
}

RunTime TerminalIo::Now() { return RunClock::now(); }

std::optional<RunEvent> TerminalIo::KeyEvent(char key) {
  if (key == 'n' || key == 'N' || key == ' ') return RunEvent::kNextStep;
  if (key == 'q' || key == 'Q') return RunEvent::kQuit;
  return std::nullopt;
}

std::optional<RunEvent> TerminalIo::ReadKeys() {
  char keys[64];
  const ssize_t n = read(STDIN_FILENO, keys, sizeof keys);
  if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) readKeys_ = false;  // no more keys
  for (ssize_t i = 0; i < n; ++i)
    if (const auto event = KeyEvent(keys[i])) return event;
  return std::nullopt;
}

std::optional<RunEvent> TerminalIo::ReadSignal() {
  signalfd_siginfo info{};
  if (read(signalFd_, &info, sizeof info) != sizeof info) return std::nullopt;
  const int signal = static_cast<int>(info.ssi_signo);
  if (signal == SIGTSTP) return RunEvent::kSuspend;
  if (signal == SIGCONT) {  // continued by the shell, perhaps in front again
    TakeTerminal();
    return std::nullopt;
  }
  stopSignal_ = signal;
  return signal == SIGTERM ? RunEvent::kTerminate : RunEvent::kInterrupt;
}

RunEvent TerminalIo::WaitUntil(RunTime until) {
  for (;;) {
    const auto left = std::max(until - Now(), RunClock::duration::zero());
    if (left == RunClock::duration::zero()) return RunEvent::kTime;
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(left);
    const timespec timeout{seconds.count(), std::chrono::duration_cast<std::chrono::nanoseconds>(left - seconds).count()};
    pollfd fds[2] = {{signalFd_, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    const int ready = ppoll(fds, readKeys_ ? 2 : 1, &timeout, nullptr);
    if (ready < 0 && errno != EINTR) return RunEvent::kTime;  // cannot wait: let the run look at the clock
    if (ready <= 0) continue;
    if (fds[0].revents != 0)
      if (const auto event = ReadSignal()) return *event;
    if (readKeys_ && fds[1].revents != 0)
      if (const auto event = ReadKeys()) return *event;
  }
}

void TerminalIo::Suspend() {
  RestoreTerminal();
  kill(getpid(), SIGSTOP);  // as Ctrl-Z would have, had the run not held it back
  TakeTerminal();
}
