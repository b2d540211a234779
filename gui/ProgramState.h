#pragma once
// What the class library's windows, controls and timers know of the running
// program, kept apart from the application object that owns them
// (Application.h sets it): the main form, whether the program is ending,
// the windows' icon, and where an exception that escapes an event handler
// goes. One per process; GUI thread only.
#include <exception>
#include <functional>

#include <QIcon>

class TForm;

struct TProgramState {
  TForm* mainForm = nullptr;  // closing it ends the program
  bool ending = false;        // the message loop has been told to end
  QIcon icon;                 // of every window
  // Shows an exception that escaped an event handler; empty: none can be shown.
  std::function<void(std::exception_ptr)> showException;
  // A close request to the main window while a modal form holds the input
  // (Qt and the input guard drop it otherwise); empty: it is ignored.
  std::function<void()> closeMainWhileModal;
};

// Passes a close request that reached the blocked main window on to
// closeMainWhileModal, after the event that carried it; false when there is
// no one to take it.
bool RequestMainCloseWhileModal();

TProgramState& Program();

// Marks the program as ending and ends every running message loop, the
// modal ones included.
void EndProgram();

// Runs an event handler as the message loop does: an exception that escapes
// it goes to Program().showException and the handler is abandoned.
void CallEventHandler(const std::function<void()>& handler);
