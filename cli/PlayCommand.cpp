// tonegen play: plays the tone through the sound device.
//
// play installs the ALSA sound player, whose volume is the program's own
// (--volume): the sound card's, the sound server's and other programs'
// volumes are never touched. It plays once and returns when the tone has
// been heard, or loops until SIGINT or SIGTERM. Either signal stops the
// sound with its short fade: a single play cut short exits with 128 + the
// signal (130 for Ctrl-C), as an interrupted tool does, so that a script
// does not go on as if the tone had been heard; a loop, which only a signal
// ends, exits with 0. When the sound cannot play (no sound server or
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
#include "platform/alsa/AlsaMultimedia.h"
#elif defined(ORVANTA_PLAY_PROGRAM)
#include "cli/PlayProgram.h"
#endif

namespace {

std::string SetLoop(ToneContext& c, std::string_view) {
  c.loop = true;
  return {};
}

// LEFT[:RIGHT] in percent; RIGHT defaults to LEFT.
std::string SetVolume(ToneContext& c, std::string_view value) {
  const size_t colon = value.find(':');
  long long left = 0;
  std::string error = ParseWhole(value.substr(0, colon), kPercentRange, left);
  long long right = left;
  if (error.empty() && colon != std::string_view::npos)
    error = ParseWhole(value.substr(colon + 1), kPercentRange, right);
  if (!error.empty()) return error + " (LEFT[:RIGHT] in percent)";
  c.generator.SetLeftVolume(static_cast<int16_t>(left));
  c.generator.SetRightVolume(static_cast<int16_t>(right));
  return {};
}

constexpr HelpText kVolumeHelp =
    WithinDefault("the tone's own volume in percent, ", kPercentRange, TToneGen::kDefaultVolume);

std::string SetDevice(ToneContext& c, std::string_view value) {
  c.device = value;
  return {};
}

const Option<ToneContext> kOwnOptions[] = {
    {"loop", 0, "", "repeat until Ctrl-C or SIGTERM (else play once and wait)", SetLoop},
    {"device", 0, "NAME", "the sound server's sink, or with no server the ALSA device, to play on", SetDevice},
    {"volume", 0, "LEFT[:RIGHT]", kVolumeHelp, SetVolume},
};

// The options that shape the tone, then play's own.
[[maybe_unused]] std::vector<Option<ToneContext>> PlayOptions() {
  std::vector<Option<ToneContext>> options(ToneOptions().begin(), ToneOptions().end());
  options.insert(options.end(), std::begin(kOwnOptions), std::end(kOwnOptions));
  return options;
}

std::vector<OptionText> PlayTexts() { return Texts<ToneContext>(kOwnOptions); }

#ifdef ORVANTA_HAVE_ALSA
// How often a waiting play looks whether its sound has ended, and a loop
// whether its sound failed (rarely: a loop's tool wakes only for that).
constexpr std::chrono::milliseconds kWatch{50};
constexpr std::chrono::milliseconds kLoopWatch{500};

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

// Loops until a signal, or until the sound fails.
int PlayLooping(TToneGen& generator, bool envelope, StopSignals& signals) {
  StartTone(generator, envelope);
  for (;;) {
    if (signals.Wait(kLoopWatch) != 0) return 0;
    if (!platform::LastPlaybackError().empty()) return -1;
  }
}
#endif

// argv is the whole command line, for the hand-over to the companion.
int Play(std::span<char* const> args, char* const* argv) {
  if (AsksForHelp(args)) return 0;
#ifdef ORVANTA_HAVE_ALSA
  (void)argv;
  const std::vector<Option<ToneContext>> options = PlayOptions();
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
  platform::alsa::InstallAlsaMultimedia(SoundDevices(device, "tonegen"));
  TToneGen generator(nullptr);
  ToneContext context(generator);
  Configure(options, args, context);  // checked above: cannot fail now
  ApplyNotes(context);
  platform::SetPlaybackName(std::to_string(generator.Frequency()) + " Hz");
  generator.SetLoop(context.loop);
  generator.SetAsync(false);
  const int stopped =
      context.loop ? PlayLooping(generator, context.envelope, signals) : PlayOnce(generator, context.envelope, signals);
  if (stopped > 0) return StopSignals::ExitStatus(stopped);
  if (const std::string error = platform::LastPlaybackError(); !error.empty()) {
    std::fprintf(stderr, "tonegen: %s\n", error.c_str());
    return kExitFailure;
  }
  return 0;  // the generator and the player end the sound with its fade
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
    "play plays the tone on ALSA's default device at its own volume (--volume); the\n"
    "volumes of the system and of other programs are left alone. It returns once the\n"
    "tone has been heard; Ctrl-C or SIGTERM stops it with a short fade (exit status\n"
    "130 or 143; 0 for --loop, which only they end). When the sound cannot play or\n"
    "stops playing, one line says why and the exit status is 1.\n",
    true, PlayTexts, Play};
