/*
 * Turns SIGINT and SIGTERM into a Terminate call made from the message loop. The signal handler
 * writes a byte to one end of a socket pair; a notifier on the other end wakes the loop, which
 * drains the bytes and can run ordinary code.
 */
#include "gui/Signals.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

#include "gui/Application.h"

namespace {

int g_pipe[2] = {-1, -1};

// Only async-signal-safe work here: one byte to the message loop.
void OnSignal(int) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = ::write(g_pipe[0], &byte, 1);
}

}  // namespace

void TerminateOnSignals() {
  // A later call finds the pair open and installs no second notifier.
  if (g_pipe[0] >= 0) return;
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_pipe) != 0) return;
  auto* notifier = new QSocketNotifier(g_pipe[1], QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(notifier, &QSocketNotifier::activated, [] {
    char buffer[16];
    [[maybe_unused]] const ssize_t n = ::read(g_pipe[1], buffer, sizeof buffer);
    if (Application != nullptr) Application->Terminate();
  });
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  // SA_RESTART lets restartable system calls resume after the signal instead of failing with
  // EINTR.
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}
