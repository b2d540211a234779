#include "gui/ProgramState.h"

#include <QCoreApplication>
#include <QTimer>
#include <cstdio>

TProgramState& Program() {
  static TProgramState state;
  return state;
}

void EndProgram() {
  Program().ending = true;
  QCoreApplication::exit(0);  // every running loop returns, the modal ones too
}

void CallEventHandler(const std::function<void()>& handler) {
  try {
    handler();
  } catch (...) {
    if (Program().showException) {
      Program().showException(std::current_exception());
    } else {
      std::fputs("orvanta: an event handler failed with no application to show it\n", stderr);
    }
  }
}

bool RequestMainCloseWhileModal() {
  if (!Program().closeMainWhileModal) return false;
  QTimer::singleShot(0, QCoreApplication::instance(), [] {
    if (Program().closeMainWhileModal) CallEventHandler(Program().closeMainWhileModal);
  });
  return true;
}
