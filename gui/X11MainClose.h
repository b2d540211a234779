#pragma once
// On X11 a window blocked by an application-modal one never sees the window
// manager's close request (its close button, Alt+F4): Qt drops it. This
// watch takes the request for the main window from the X connection while a
// modal window is up and hands it to RequestMainCloseWhileModal
// (ProgramState.h). Elsewhere it does nothing. Install once, after the
// application object exists.
void WatchMainCloseOnX11();
