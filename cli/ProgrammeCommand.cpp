// tonegen programme: the window's programme, or one from a programme file,
// played from a terminal, listed, or exported as one audio file.
//
// --list and --print-builtin only print. Playing needs the sound device and
// the export the sound-file libraries, which the static tonegen cannot link:
// it checks the command line and hands those over to its companion (see
// PlayProgram.h), which runs them.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <iterator>
#include <vector>

#include "cli/Command.h"
#include "export/ExportFormat.h"
#include "cli/ProgrammeList.h"
#include "programme/ProgrammePlan.h"
#include "cli/ProgrammeSource.h"
#include "cli/Ranges.h"
#include "cli/ToneOptions.h"
#include "cli/Usage.h"
#ifdef ORVANTA_HAVE_ALSA
#include "cli/ExportTerminal.h"
#include "cli/ProgrammePlayer.h"
#include "cli/SoundDevice.h"
#include "cli/StopSignals.h"
#include "cli/TerminalIo.h"
#elif defined(ORVANTA_PLAY_PROGRAM)
#include "cli/PlayProgram.h"
#endif

namespace {

// The window's own: its minutes field starts at 3. The waveform is the
// tone's, as for every command: the generator's own default (sine) unless
// --waveform or the step says otherwise.
constexpr int64_t kDefaultStepMinutes = 3;
constexpr Range kFlacLevels{0, 8, ""};
constexpr int kDefaultFlacLevel = 5;

// The programme's settings beside the tone's. The table below is only ever
// parsed into one of these, so its entries may take the ToneContext as one.
struct ProgrammeContext : ToneContext {
  using ToneContext::ToneContext;
  int64_t stepMilliseconds = kDefaultStepMinutes * kMillisecondsPerMinute;
  int from = 1;
  std::string file;  // empty: the built-in programme
  bool list = false;
  bool printBuiltin = false;
  std::string exportPath;
  int flacLevel = kDefaultFlacLevel;
  bool flacLevelGiven = false;
};

ProgrammeContext& Own(ToneContext& c) { return static_cast<ProgrammeContext&>(c); }

std::string SetDevice(ToneContext& c, std::string_view value) {
  c.device = value;
  return {};
}

std::string SetMinutes(ToneContext& c, std::string_view value) {
  if (auto error = ParseMinutes(value, Own(c).stepMilliseconds)) return *error;
  return {};
}

std::string SetFrom(ToneContext& c, std::string_view value) {
  const auto step = ParseInteger(value, 1, kMaxProgrammeSteps);
  if (!step) return Quoted(Printable(value)) + " is not a step number";
  Own(c).from = static_cast<int>(*step);
  return {};
}

std::string SetFile(ToneContext& c, std::string_view value) {
  if (value.empty()) return "the file name is empty";
  Own(c).file = value;
  return {};
}

std::string SetList(ToneContext& c, std::string_view) {
  Own(c).list = true;
  return {};
}

std::string SetPrintBuiltin(ToneContext& c, std::string_view) {
  Own(c).printBuiltin = true;
  return {};
}

std::string SetExport(ToneContext& c, std::string_view value) {
  if (value.empty()) return "the file name is empty";
  Own(c).exportPath = value;
  return {};
}

std::string SetFlacLevel(ToneContext& c, std::string_view value) {
  const auto level = ParseInteger(value, kFlacLevels.low, kFlacLevels.high);
  if (!level)
    return Quoted(Printable(value)) + " is not a level from " + std::to_string(kFlacLevels.low) + " to " +
           std::to_string(kFlacLevels.high);
  Own(c).flacLevel = static_cast<int>(*level);
  Own(c).flacLevelGiven = true;
  return {};
}

constexpr HelpText kMinutesHelp = HelpText("minutes a step, 0..")
                                  << kMaxStepMinutes << ", decimals allowed; 0 waits for a key (" << kDefaultStepMinutes
                                  << ")";
constexpr HelpText kFlacLevelArgument = HelpText("") << kFlacLevels;
constexpr HelpText kFlacLevelHelp = HelpText("compression level of a .flac export (") << kDefaultFlacLevel << ")";

const Option<ToneContext> kOwnOptions[] = {
    {"programme", 'p', "FILE", "play the programme file FILE (- for standard input)", SetFile},
    {"minutes", 'm', "N", kMinutesHelp, SetMinutes},
    {"from", 0, "STEP", "start at this step (1)", SetFrom},
    {"list", 'l', "", "print the steps, what sounds and how long, and play nothing", SetList},
    {"print-builtin", 0, "", "print the built-in programme as a programme file", SetPrintBuiltin},
    {"export", 'o', "FILE", "write FILE instead (.wav .flac .ogg .opus .mp3; - is WAV on standard output)", SetExport},
    {"flac-level", 'C', kFlacLevelArgument, kFlacLevelHelp, SetFlacLevel},
    {"device", 'D', "NAME", "the sound server's sink, or with no server the ALSA device, to play on", SetDevice},
};

// The options that shape the tone and make sense for a programme of tones
// (each step has its own frequency and length).
constexpr std::string_view kToneOptionNames[] = {"waveform", "bits",   "rate", "channels", "stereo",
                                                 "partial",  "hz",     "envelope", "attack", "hold",
                                                 "decay",    "sustain", "release"};

std::vector<Option<ToneContext>> ProgrammeOptions() {
  std::vector<Option<ToneContext>> options(std::begin(kOwnOptions), std::end(kOwnOptions));
  options.push_back(VolumeOption());
  for (const auto& option : ToneOptions())
    for (const std::string_view name : kToneOptionNames)
      if (option.name == name) options.push_back(option);
  return options;
}

std::vector<OptionText> ProgrammeTexts() { return Texts<ToneContext>(ProgrammeOptions()); }

// An option that this run would take and not use is refused, with why.
std::string NothingDropped(const ProgrammeContext& c) {
  const bool plays = !c.list && !c.printBuiltin && c.exportPath.empty();
  if (c.volumeGiven && !plays)
    return "--volume is the volume a programme plays at: " +
           std::string(c.exportPath.empty() ? "nothing plays with --list or --print-builtin"
                                            : "an export writes the tones at full scale");
  if (c.flacLevelGiven) {
    const auto format = FormatOfPath(c.exportPath);
    if (!format || *format != ExportFormat::kFlac)
      return "--flac-level sets the compression of a .flac export" +
             std::string(c.exportPath.empty() ? ", and there is no --export" : ", and the export is not .flac");
  }
  return {};
}

// Playing and exporting run in the companion where this build cannot (see
// PlayProgram.h): this one then reads no programme file, which may be
// standard input, for the companion to read.
#if defined(ORVANTA_PLAY_PROGRAM) && !defined(ORVANTA_HAVE_ALSA)
constexpr bool kHandsOver = true;
#else
constexpr bool kHandsOver = false;
#endif

// The command line into `context` and the plan; 0, or the exit status of a
// failure after saying why.
int Settle(std::span<char* const> args, ProgrammeContext& context, Plan& plan) {
  if (const int status = Configure(ProgrammeOptions(), args, context); status != 0) return status;
  if (context.printBuiltin && (context.list || !context.file.empty() || !context.exportPath.empty()))
    return UsageError("--print-builtin goes alone");
  if (context.list && !context.exportPath.empty()) return UsageError("--list or --export, not both");
  if (std::string error = NothingDropped(context); !error.empty()) return UsageError(error);
  if (context.exportPath == "-" && isatty(STDOUT_FILENO)) return UsageError(kNotOntoATerminal);
  if (kHandsOver && !context.list && !context.printBuiltin) return 0;
  Programme programme = BuiltinProgramme();
  if (!context.file.empty()) {
    if (std::string error = LoadProgramme(context.file, programme); !error.empty()) {
      std::fprintf(stderr, "tonegen: %s\n", error.c_str());
      return kExitUsage;
    }
  }
  const int count = static_cast<int>(programme.steps.size());
  if (context.from > count)
    return UsageError("--from: " + std::to_string(context.from) + " is past the last step, " + std::to_string(count));
  plan = MakePlan(programme, context.stepMilliseconds, context.generator.Waveform(), context.from);
  return 0;
}

int RunProgramme(std::span<char* const> args, char* const* argv) {
  if (AnswersHelpOrVersion(ProgrammeOptions(), args)) return 0;
  Plan plan;
  bool list = false, printBuiltin = false, exporting = false;
  std::string device;
  {
    // Checked on a generator of its own, gone before any sound device is
    // installed: the first generator of a process keeps the device volume.
    TToneGen scratch(nullptr);
    ProgrammeContext context(scratch);
    if (const int status = Settle(args, context, plan); status != 0) return status;
    list = context.list;
    printBuiltin = context.printBuiltin;
    exporting = !context.exportPath.empty();
    device = context.device;
  }
  if (printBuiltin) return WriteStandardOutput(WriteProgramme(BuiltinProgramme())) ? 0 : kExitFailure;
  if (list) return WriteStandardOutput(ListText(plan)) ? 0 : kExitFailure;
#ifdef ORVANTA_HAVE_ALSA
  (void)argv;
  const StopSignals held;  // before any thread, and before the export's first write
  if (!exporting) {
    if (const int status = CheckSoundDevice(device); status != 0) return status;
    PrepareSoundDevice(device);
  }
  RunEnd end;
  {
    TToneGen generator(nullptr);
    ProgrammeContext context(generator);
    ParseOptions<ToneContext>(ProgrammeOptions(), args, context);  // checked above: cannot fail now
    if (exporting)
      end = ExportProgramme(plan, generator, context.envelope, {context.exportPath, context.flacLevel});
    else
      end = PlayProgramme(plan, generator, context.envelope);
  }  // the generator stops the sound and gives the volume back
  if (end.signal != 0) EndBySignal(end.signal);
  return end.status;
#elif defined(ORVANTA_PLAY_PROGRAM)
  (void)exporting;
  return RunPlayProgram(argv);
#else
  (void)argv, (void)exporting;
  std::fputs("tonegen: built without sound (ORVANTA_WITH_ALSA=OFF)\n", stderr);
  return kExitFailure;
#endif
}

}  // namespace

extern const Command kProgrammeCommand = {
    "programme", "programme [--programme FILE] [--list | --export FILE | --print-builtin] [options]",
    "programme plays the window's programme of twenty steps, or a programme file's,\n"
    "on the sound device: one step after the other, each looping its tone for its\n"
    "minutes. On a terminal a status line shows the step, its frequency and the\n"
    "time left; n or space ends the step, q quits. Step k starts k steps' minutes\n"
    "after the start, on the system's monotonic clock. --list prints the steps\n"
    "instead, --export writes them to one audio file, whole or not at all (see the\n"
    "notes on files written below). Programme files: a line 'title: NAME', then a\n"
    "step a line, FREQUENCY [MINUTES] [WAVEFORM], # comments (--print-builtin\n"
    "shows one). Exit status: 0 done or quit with q, 1 the device or the file\n"
    "failed, 2 bad usage or a bad programme file; a stop signal ends it by that\n"
    "signal (130 for Ctrl-C), after the sound's fade.\n",
    false, ProgrammeTexts, RunProgramme};
