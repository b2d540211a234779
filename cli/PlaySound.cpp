// The sound side of play and programme, in tonegen-play (see Sound.h
// and the commands' own files for what each does). Each command's values go
// into its one generator, made once the device is set up: the first
// generator of a process keeps the device volume and gives it back when it
// goes.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "cli/ExportTerminal.h"
#include "cli/Sound.h"
#include "cli/ProgrammePlayer.h"
#include "cli/SoundDevice.h"
#include "cli/StopSignals.h"
#include "cli/Usage.h"
#include "platform/sound/SoundBackend.h"

namespace {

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

}  // namespace

int PlayTone(const PlayValues& values) {
  if (const int status = CheckSoundDevice(values.device); status != 0) return status;
  StopSignals signals;  // before the player starts its thread
  platform::sound::InstallSoundBackend(SoundDevices(values.device, "tonegen"));
  int stopped = 0;
  {
    TToneGen generator(nullptr);
    Apply(values.tone, generator);
    platform::SetPlaybackName(std::to_string(generator.Frequency()) + " Hz");
    generator.SetLoop(values.loop);
    generator.SetAsync(false);
    stopped = values.loop ? PlayLooping(generator, values.envelope, signals)
                          : PlayOnce(generator, values.envelope, signals);
  }  // the generator ends the sound with its fade and gives the volume back
  platform::EndPlayback();  // the fade heard before the stream goes with the process
  if (stopped > 0) EndBySignal(stopped);
  if (const std::string error = platform::LastPlaybackError(); !error.empty()) {
    std::fprintf(stderr, "tonegen: %s\n", error.c_str());
    return kExitFailure;
  }
  return 0;
}

int SoundProgramme(const Plan& plan, const ProgrammeValues& values) {
  StopSignals held;  // once for the run or the export: before any thread, and before the export's first write
  RunEnd end;
  if (!values.exportPath.empty()) {
    // The export builds its samples from the settings: no generator, no
    // sound device.
    end = ExportProgramme(plan, values.tone.settings, values.envelope, {values.exportPath, values.flacLevel}, held);
    if (end.signal != 0) EndBySignal(end.signal);
    return end.status;
  }
  if (const int status = CheckSoundDevice(values.device); status != 0) return status;
  PrepareSoundDevice(values.device);
  {
    TToneGen generator(nullptr);
    Apply(values.tone, generator);
    end = PlayProgramme(plan, generator, values.envelope);
  }  // the generator stops the sound and gives the volume back
  platform::EndPlayback();  // the fade heard before the stream goes with the process
  if (end.signal != 0) EndBySignal(end.signal);
  return end.status;
}
