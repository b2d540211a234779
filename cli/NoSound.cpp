// The sound side of a build that has none (see PlayProgram.h): tonegen
// configured without sound, and the command table that writes the man page.
// The static tonegen links it too, and hands over before it is reached.
#include <cstdio>

#include "cli/PlayProgram.h"
#include "cli/Usage.h"

namespace {

int BuiltWithoutSound() {
  std::fputs("tonegen: built without sound (ORVANTA_WITH_SOUND=OFF)\n", stderr);
  return kExitFailure;
}

}  // namespace

int PlayTone(const PlayValues&) { return BuiltWithoutSound(); }

int SoundProgramme(const Plan&, const ProgrammeValues&) { return BuiltWithoutSound(); }
