#pragma once
// Where the commands that sound (play, and programme's playing and export)
// run. tonegen-play has the sound device and the sound-file libraries
// (PlaySound.cpp). tonegen is linked statically, to start without the
// dynamic loader, and a static program cannot load libasound: it answers
// help and then hands the whole command line over to the companion program
// ORVANTA_PLAY_PROGRAM, installed in the same folder, which reads it once.
// A build without sound says so (NoSound.cpp).
#include <string>

#include "cli/ToneOptions.h"
#include "programme/ProgrammePlan.h"

enum class SoundSide { kHere, kCompanion, kNone };

#if defined(ORVANTA_HAVE_SOUND)
inline constexpr SoundSide kSoundSide = SoundSide::kHere;
#elif defined(ORVANTA_PLAY_PROGRAM)
inline constexpr SoundSide kSoundSide = SoundSide::kCompanion;
#else
inline constexpr SoundSide kSoundSide = SoundSide::kNone;
#endif

// Replaces this process by the companion, with the same arguments. Returns
// only when it cannot be run, with the exit status after saying why.
int RunPlayProgram(char* const* argv);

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

// Each returns the exit status, or ends the tool by a stop signal.
int PlayTone(const PlayValues& values);
int SoundProgramme(const Plan& plan, const ProgrammeValues& values);
