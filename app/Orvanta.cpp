// The program block: the application object with its title, the three
// windows from their stored descriptions, and the message loop. The program
// reads no command line. Sound goes through ALSA when the build has it;
// otherwise the program stays silent.
#include <cstdio>
#include <exception>

#include "app/Unit1.h"
#include "app/Unit2.h"
#include "app/Unit3.h"
#include "gui/Application.h"
#include "gui/Signals.h"
#ifdef ORVANTA_HAVE_ALSA
#include "platform/alsa/AlsaMultimedia.h"
#endif

int main() {
  try {
#ifdef ORVANTA_HAVE_ALSA
    // Before Form1 makes the generator, so that it saves the real volume.
    platform::alsa::InstallAlsaMultimedia();
#endif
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
