#pragma once
// The sound side of the commands that sound (play, and programme's playing
// and export), as main hands it to them: the one place that knows which of
// the tool's builds runs. tonegen-play has the sound device and the
// sound-file libraries (PlaySound.cpp). tonegen is linked statically, to
// start without the dynamic loader (a render starts sooner), and a static
// program cannot load the sound libraries: once a command knows that it
// will sound, it asks Reach, and tonegen then hands the whole command line
// over to tonegen-play, installed in the same folder (HandOver.cpp). A
// build without sound says so.
#include <string>

#include "cli/ToneOptions.h"
#include "programme/ProgrammePlan.h"

// play's command line, checked.
struct PlayValues {
  ToneValues tone;
  bool envelope = false;
  bool loop = false;
  std::string device;
};

// programme's command line, checked, for playing or (exportPath) exporting.
struct ProgrammeValues {
  ToneValues tone;
  bool envelope = false;
  std::string device;
  std::string exportPath;
  int flacLevel = 0;
};

struct Sound {
  // Called once a command knows it will sound, before it reads standard
  // input or anything else that the companion would then miss: 0 where the
  // sound is here; else it replaces this process by the companion, or
  // returns the exit status after saying why it cannot.
  int (*reach)();
  // Each returns the exit status, or ends the tool by a stop signal; set
  // where reach returns 0.
  int (*playTone)(const PlayValues& values);
  int (*soundProgramme)(const Plan& plan, const ProgrammeValues& values);
};

// tonegen-play's own (PlaySound.cpp).
int PlayTone(const PlayValues& values);
int SoundProgramme(const Plan& plan, const ProgrammeValues& values);

// Replaces this process by `program` from this program's own folder, with
// the same arguments (argv is the whole command line). Returns only when it
// cannot be run, with the exit status after saying why (HandOver.cpp).
int HandOver(const char* program, char* const* argv);
