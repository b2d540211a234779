// tonegen play: plays the tone through the sound device.
//
// play installs the ALSA sound player, whose volume is the program's own
// (--volume): the sound card's, the sound server's and other programs'
// volumes are never touched. It plays once and returns when the tone has
// been heard, or loops until a stop signal. A stop signal stops the sound
// with its short fade and then ends the tool by that signal, as the tool's
// one rule has it (StopSignals.h), so that a script does not go on as if
// the tone had been heard. When the sound cannot play (no sound server or
// device) or stops playing (the server went away), one line on stderr says
// why, in the sound system's words, and the exit status is 1. The tool is
// built twice: tonegen, static and without the sound device, hands play
// over to tonegen-play, which has it (see PlayProgram.h).
#include <atomic>
#include <cstdio>
#include <iterator>
#include <thread>
#include <vector>

#include "cli/Command.h"
#include "cli/Ranges.h"
#include "cli/ToneOptions.h"
#include "cli/Usage.h"
#ifdef ORVANTA_HAVE_ALSA
#include "cli/SoundDevice.h"
#include "cli/StopSignals.h"
#include "platform/alsa/SoundBackend.h"
#elif defined(ORVANTA_PLAY_PROGRAM)
#include "cli/PlayProgram.h"
#endif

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

#ifdef ORVANTA_HAVE_ALSA
// How often a waiting play looks whether its sound has ended, and a loop
// whether its sound failed (rarely: a loop's tool wakes only for that).
constexpr std::chrono::milliseconds kWatch{50};
constexpr std::chrono::milliseconds kLoopWatch{1000};

void StartTone(TToneGen& generator, bool envelope) {
  if (envelope)
    generator.PlayADSR();
  else
    generator.Play();
}

// Plays once, to the end or to a signal (then stopped with its fade):
// returns the signal, or 0.
int PlayOnce(TToneGen& generator, bool envelope, StopSignals& signals) {
  std::atomic<bool> ended{false};
  std::thread playing([&] {
    StartTone(generator, envelope);
    ended = true;
  });
  int signal = 0;
  while (!ended && (signal = signals.Wait(kWatch)) == 0) {
  }
  if (signal != 0) PlaySoundA(nullptr, nullptr, 0);  // the play then returns
  playing.join();
  return signal;
}

// Loops until a signal (returned), or until the sound fails (0).
int PlayLooping(TToneGen& generator, bool envelope, StopSignals& signals) {
  StartTone(generator, envelope);
  for (;;) {
    if (const int signal = signals.Wait(kLoopWatch)) return signal;
    if (!platform::LastPlaybackError().empty()) return 0;
  }
}
#endif

// argv is the whole command line, for the hand-over to the companion.
int Play(std::span<char* const> args, char* const* argv) {
  const std::vector<Option<ToneContext>> options = PlayOptions();
  if (AnswersHelpOrVersion(options, args)) return 0;
#ifdef ORVANTA_HAVE_ALSA
  (void)argv;
  std::string device;
  // Bad usage must not touch the device: check the options on a scratch
  // generator while the silent backend is still in place.
  {
    TToneGen scratch(nullptr);
    ToneContext check(scratch);
    if (const int status = Configure(options, args, check); status != 0) return status;
    if (std::string error = ApplyNotes(check); !error.empty()) return UsageError(error);
    device = check.device;
  }
  if (const int status = CheckSoundDevice(device); status != 0) return status;
  StopSignals signals;  // before the player starts its thread
  platform::alsa::InstallSoundBackend(SoundDevices(device, "tonegen"));
  int stopped = 0;
  {
    TToneGen generator(nullptr);
    ToneContext context(generator);
    Configure(options, args, context);  // checked above: cannot fail now
    ApplyNotes(context);
    platform::SetPlaybackName(std::to_string(generator.Frequency()) + " Hz");
    generator.SetLoop(context.loop);
    generator.SetAsync(false);
    stopped = context.loop ? PlayLooping(generator, context.envelope, signals)
                           : PlayOnce(generator, context.envelope, signals);
  }  // the generator ends the sound with its fade and gives the volume back
  if (stopped > 0) EndBySignal(stopped);
  if (const std::string error = platform::LastPlaybackError(); !error.empty()) {
    std::fprintf(stderr, "tonegen: %s\n", error.c_str());
    return kExitFailure;
  }
  return 0;
#elif defined(ORVANTA_PLAY_PROGRAM)
  return RunPlayProgram(argv);
#else
  (void)argv;
  std::fputs("tonegen: built without sound (ORVANTA_WITH_ALSA=OFF)\n", stderr);
  return kExitFailure;
#endif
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
