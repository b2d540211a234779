// tonegen play: plays the tone through the sound device.
//
// play installs the sound player, whose volume is the program's own
// (--volume): the sound card's, the sound server's and other programs'
// volumes are never touched. It plays once and returns when the tone has
// been heard, or loops until a stop signal. A stop signal stops the sound
// with its short fade and then ends the tool by that signal, as the tool's
// one rule has it (StopSignals.h), so that a script does not go on as if
// the tone had been heard. When the sound cannot play (no sound server or
// device) or stops playing (the server went away), one line on stderr says
// why, in the sound system's words, and the exit status is 1. The tool is
// built twice: tonegen, static and without the sound device, hands play
// over to tonegen-play, which has it (see Sound.h), before it reads a
// preset (--load - reads standard input, which the companion then needs).
#include <iterator>
#include <vector>

#include "cli/Command.h"
#include "cli/Ranges.h"
#include "cli/Sound.h"
#include "cli/ToneOptions.h"
#include "cli/Usage.h"

namespace {

std::string SetLoop(ToneContext& c, std::string_view) {
  c.loop = true;
  return {};
}

std::string SetDevice(ToneContext& c, std::string_view value) {
  c.device = value;
  return {};
}

// play's own options.
std::vector<Option<ToneContext>> OwnOptions() {
  return {{"loop", 0, "", "repeat until Ctrl-C or SIGTERM (else play once and wait)", SetLoop},
          {"device", 'D', "NAME", "the sound server's sink, or with no server the ALSA device, to play on", SetDevice},
          VolumeOption()};
}

// The options that shape the tone, then play's own.
std::vector<Option<ToneContext>> PlayOptions() {
  std::vector<Option<ToneContext>> options(ToneOptions().begin(), ToneOptions().end());
  const std::vector<Option<ToneContext>> own = OwnOptions();
  options.insert(options.end(), own.begin(), own.end());
  return options;
}

std::vector<OptionText> PlayTexts() { return Texts<ToneContext>(OwnOptions()); }

int Play(std::span<char* const> args, const Sound& sound) {
  const std::vector<Option<ToneContext>> options = PlayOptions();
  const ToneWords words = ReadWords(options, args);
  if (AnswersHelpOrVersion("play", options, words)) return 0;
  if (const int status = sound.reach(); status != 0) return status;
  // The options are read into values; the one generator, made once the
  // device is set up, takes them (PlaySound.cpp). Bad usage touches nothing.
  ToneContext context;
  if (const int status = Configure(words, context); status != 0) return status;
  if (std::string error = ApplyNotes(context); !error.empty()) return UsageError(error);
  return sound.playTone({ValuesOf(context), context.envelope, context.loop, context.device});
}

}  // namespace

extern const Command kPlayCommand = {
    "play", "play [options]",
    "play plays the tone on the sound server's default sink (ALSA's default device\n"
    "where no server answers; --device or AUDIODEV name another) at its own volume\n"
    "(--volume); the volumes of the system, of the mixer and of other programs are\n"
    "left alone. It returns once the\n"
    "tone has been heard, or with --loop plays until stopped. Ctrl-C or SIGTERM stops\n"
    "it with a short fade, and it ends by that signal (the shell shows 130 or 143).\n"
    "When the sound cannot play or stops playing, one line says why and the exit\n"
    "status is 1.\n",
    true, PlayTexts, Play};
