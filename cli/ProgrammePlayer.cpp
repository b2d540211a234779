#include "cli/ProgrammePlayer.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <memory>

#include "cli/RunDisplays.h"
#include "platform/dbus/BlockingSleepInhibitor.h"
#include "cli/SoundDevice.h"
#include "cli/TerminalIo.h"
#include "cli/Usage.h"

namespace {

// Each step's tone looping on the generator, as the window plays it.
class GeneratorSound : public StepSound {
 public:
  GeneratorSound(TToneGen& generator, bool envelope) : generator_(generator), envelope_(envelope) {}

  std::optional<std::string> Start(const PlannedStep& step) override {
    SetUpStep(generator_, step);
    platform::SetPlaybackName(step.frequency + " Hz (step " + std::to_string(step.number) + ")");
    if (envelope_)
      generator_.PlayADSR();
    else
      generator_.Play();
    return SoundFailure();
  }
  void Stop() override { generator_.Stop(); }
  std::optional<std::string> Failure() override { return SoundFailure(); }

 private:
  TToneGen& generator_;
  bool envelope_;
};

}  // namespace

void PrepareSoundDevice(const std::string& device) {
  BlockPauseSignals();  // the stop signals the caller holds (StopSignals), SIGPIPE among them
  InstallSoundDevice(device);
}

RunEnd PlayProgramme(const Plan& plan, TToneGen& generator, bool envelope) {
  generator.SetAsync(true);
  platform::BlockingSleepInhibitor desktop("tonegen");
  const platform::SleepHold awake(&desktop, "playing a programme of tones: " + plan.title);
  GeneratorSound sound(generator, envelope);
  TerminalIo io;
  std::unique_ptr<RunDisplay> display;
  if (isatty(STDOUT_FILENO))
    display = std::make_unique<TerminalDisplay>(STDOUT_FILENO);
  else
    display = std::make_unique<PlainDisplay>(STDOUT_FILENO);
  const RunResult result = RunPlan(plan, io, sound, *display);
  switch (result.outcome) {
    case RunOutcome::kCompleted:
      return {0, 0};
    case RunOutcome::kSoundFailed:
      std::fprintf(stderr, "tonegen: %s\n", result.reason.c_str());
      return {kExitFailure, 0};
    case RunOutcome::kQuit:
      return {0, 0};  // the user's own choice
    default:
      return {128 + io.StopSignal(), io.StopSignal()};
  }
}
