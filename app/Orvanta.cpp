// The program block: the application object with its title, the three
// windows from their stored descriptions, and the message loop. The program
// reads no command line.
#include <cstdio>
#include <exception>

#include "app/Unit1.h"
#include "app/Unit2.h"
#include "app/Unit3.h"
#include "gui/Application.h"
#include "gui/Signals.h"

int main() {
  try {
    TApplication application;
    Application->Initialize();
    Application->SetTitle("Sonavell");
    Application->CreateForm(Form1);
    Application->CreateForm(forminf);
    Application->CreateForm(Form3);
    TerminateOnSignals();
    Application->Run();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "orvanta: %s\n", e.what());
    return 1;
  }
  return 0;
}
