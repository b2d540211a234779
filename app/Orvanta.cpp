// The program block: the application object with its title, the three
// windows from their stored descriptions, and the message loop. The command
// line takes --help, --version or a programme file, which the start button
// then runs (a file that gives no programme is said, and the built-in one
// opens). Sound goes to the desktop's sound server (or ALSA) when
// the build has it; otherwise the program stays silent. While a programme plays,
// the desktop is asked over D-Bus not to suspend or lock, and the desktop's
// media controls see it as a player (MPRIS). Qt's own texts are Hungarian
// where Qt's translation is installed.
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <utility>

#include <QDBusConnection>

#include "app/CommandLine.h"
#include "app/MprisPlayer.h"
#include "app/ProgrammeOpen.h"
#include "app/Unit1.h"
#include "app/Unit2.h"
#include "app/Unit3.h"
#include "gui/Application.h"
#include "gui/DBusSleepInhibitor.h"
#include "gui/QtTranslation.h"
#include "gui/Signals.h"
#include "gui/X11MainClose.h"
#include "platform/winmm.h"
#ifdef ORVANTA_HAVE_SOUND
#include "platform/sound/SoundBackend.h"
#endif

int main(int argc, char** argv) {
  std::string file;
  if (const auto status =
          HandleCommandLine({argv + 1, argc > 0 ? static_cast<size_t>(argc - 1) : 0u}, stdout, stderr, file))
    return *status;
  // Read before the windows, so that its line on standard error comes first.
  Programme programme;
  std::optional<app::ProgrammeOpenFailure> failure;
  if (!file.empty() && (failure = app::OpenProgrammeFile(file, programme)))
    std::fprintf(stderr, "orvanta: %s\n", failure->line.c_str());
  int status = kExitOk;
  try {
    // Without a display this ends the program (status 1, one line saying
    // why) before the sound device is touched.
    TApplication application;
    InstallQtTranslation();  // Qt's own texts in Hungarian too, when installed
#ifdef ORVANTA_HAVE_SOUND
    // Before Form1 makes the generator, so that it saves the real volume.
    // The sound server lists it under the application title, with the
    // icon and desktop entry the package installs.
    platform::sound::InstallSoundBackend({.identity = {"Sonavell", "orvanta", "orvanta", ""}});
#endif
    Application->Initialize();
    Application->SetTitle("Sonavell");
    DBusSleepInhibitor awake(Application->Title());
    platform::SetSleepInhibitor(&awake);
    Application->CreateForm(Form1);
    Application->CreateForm(forminf);
    Application->CreateForm(Form3);
    if (failure) app::ShowProgrammeFailure(Form1->Window(), Application->Title(), failure->box);
    else if (!file.empty()) Form1->OpenProgramme(std::move(programme));
    // The desktop's media controls see the run; with no session bus there
    // is no player, and no bus is started for one.
    std::optional<app::MprisPlayer> media;
    if (QDBusConnection::sessionBus().isConnected()) media.emplace(QDBusConnection::sessionBus());
    TerminateOnSignals();
    WatchMainCloseOnX11();
    Application->Run();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "orvanta: %s\n", e.what());
    status = kExitFailure;
  }
  // The windows are gone, and with them the generator, which stopped the
  // sound: its fade is heard before the process closes the stream.
  platform::EndPlayback();
  return status;
}
