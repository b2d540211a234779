#pragma once
// The message box backend that shows a real Qt box. Installed by
// TApplication::Initialize unless a backend (a test's double) is already in
// place.
void InstallQtMessageBoxes();
