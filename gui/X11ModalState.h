#pragma once
// On X11 a modal window's modal state lives in its _NET_WM_STATE, which the
// toolkit writes just before mapping the window. A window manager that
// withdraws the window of the last showing late (the dialog hidden and shown
// again at once, from one step to the next) deletes that property as it
// withdraws, and manages the new showing as an ordinary dialog: a click on
// the main window then keeps the keyboard there. Asking the manager for the
// modal state once the window is mapped holds whatever the order. Elsewhere
// it does nothing.
class QWidget;
void AskModalStateOnX11(const QWidget& window);
