#pragma once
// Ending the program from outside: SIGINT and SIGTERM make the application
// terminate through its normal ending, so that the forms and their
// components are destroyed as after a close of the main window (the tone
// generator then restores the device volume). Call once, after the
// application object exists.
void TerminateOnSignals();
