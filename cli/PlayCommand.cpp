// tonegen play: plays the tone through the sound device.
//
// play installs the ALSA sound player and mixer, so the component saves the
// device volume and sets its own, plays (once and synchronously, or looping
// until SIGINT or SIGTERM) and, as it is destroyed, stops the sound and puts
// the saved volume back. The two signals are held back for the whole play,
// so even one that arrives during a single play (which runs to its end)
// leads to that orderly end, never to a device left at another volume. The
// tool is built twice: tonegen, static and without the sound device, hands
// play over to tonegen-play, which has it (see PlayProgram.h).
#include <csignal>
#include <cstdio>
#include <iterator>
#include <vector>

#include "cli/Command.h"
#include "cli/Ranges.h"
#include "cli/ToneOptions.h"
#include "cli/Usage.h"
#ifdef ORVANTA_HAVE_ALSA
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

const Option<ToneContext> kOwnOptions[] = {
    {"loop", 0, "", "repeat until Ctrl-C or SIGTERM (else play once and wait)", SetLoop},
    {"volume", 0, "LEFT[:RIGHT]", "device volume in percent while playing, 0..100 (100)", SetVolume},
};

// The options that shape the tone, then play's own.
[[maybe_unused]] std::vector<Option<ToneContext>> PlayOptions() {
  std::vector<Option<ToneContext>> options(ToneOptions().begin(), ToneOptions().end());
  options.insert(options.end(), std::begin(kOwnOptions), std::end(kOwnOptions));
  return options;
}

std::vector<OptionText> PlayTexts() { return Texts<ToneContext>(kOwnOptions); }

// argv is the whole command line, for the hand-over to the companion.
int Play(std::span<char* const> args, char* const* argv) {
  if (AsksForHelp(args)) return 0;
#ifdef ORVANTA_HAVE_ALSA
  (void)argv;
  const std::vector<Option<ToneContext>> options = PlayOptions();
  // Bad usage must not touch the device: check the options on a scratch
  // generator while the silent backend is still in place.
  {
    TToneGen scratch(nullptr);
    ToneContext check(scratch);
    if (const int status = Configure(options, args, check); status != 0) return status;
    if (std::string error = ApplyNotes(check); !error.empty()) return UsageError(error);
  }
  // Held back from here on, in every thread (the player's inherits the mask).
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  platform::alsa::InstallAlsaMultimedia();  // before the component saves the volume
  TToneGen generator(nullptr);
  ToneContext context(generator);
  Configure(options, args, context);  // checked above: cannot fail now
  ApplyNotes(context);
  generator.SetLoop(context.loop);
  generator.SetAsync(false);
  if (context.envelope)
    generator.PlayADSR();
  else
    generator.Play();
  if (context.loop) {
    int signal = 0;
    sigwait(&stopSignals, &signal);
  }
  return 0;  // the generator stops the sound and restores the volume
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
    "play plays the tone on ALSA's default device and sets the device volume while\n"
    "it plays; at the end it puts back the volume it found. Nothing is reported\n"
    "when the device cannot play (ORVANTA_SOUND_DEBUG=1 prints why).\n",
    true, PlayTexts, Play};
