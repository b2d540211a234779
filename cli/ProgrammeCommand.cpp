// tonegen programme: the window's programme, or one from a programme file,
// played from a terminal, listed, or exported as one audio file.
//
// --list and --print-builtin only print, in whichever build runs. Playing
// and the export need the sound device and the sound-file libraries, which
// the static tonegen cannot link: once the options are read and checked, and
// before the programme file is (it may be standard input), it hands the
// command line over to its companion (see Sound.h).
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
#include "cli/Sound.h"
#include "cli/ToneOptions.h"
#include "cli/Usage.h"

namespace {

// The window's own: its minutes field starts at 3. The waveform is the
// tone's, as for every command: the generator's own default (sine) unless
// --waveform or the step says otherwise.
constexpr int64_t kDefaultStepMinutes = 3;
constexpr Range kFlacLevels{0, 8, ""};
constexpr int kDefaultFlacLevel = 5;

}  // namespace

// The programme's settings beside the tone's, which its options fill in
// through the ToneContext.
struct ProgrammeChoices {
  int64_t stepMilliseconds = kDefaultStepMinutes * kMillisecondsPerMinute;
  int from = 1;
  std::string file;  // empty: the built-in programme
  bool list = false;
  bool printBuiltin = false;
  std::string exportPath;
  int flacLevel = kDefaultFlacLevel;
  bool flacLevelGiven = false;
};

namespace {

std::string SetDevice(ToneContext& c, std::string_view value) {
  c.device = value;
  return {};
}

std::string SetMinutes(ToneContext& c, std::string_view value) {
  if (auto error = ParseMinutes(value, c.programme->stepMilliseconds)) return *error;
  return {};
}

std::string SetFrom(ToneContext& c, std::string_view value) {
  const auto step = ParseInteger(value, 1, kMaxProgrammeSteps);
  if (!step) return Quoted(Printable(value)) + " is not a step number";
  c.programme->from = static_cast<int>(*step);
  return {};
}

std::string SetFile(ToneContext& c, std::string_view value) {
  if (value.empty()) return "the file name is empty";
  c.programme->file = value;
  return {};
}

std::string SetList(ToneContext& c, std::string_view) {
  c.programme->list = true;
  return {};
}

std::string SetPrintBuiltin(ToneContext& c, std::string_view) {
  c.programme->printBuiltin = true;
  return {};
}

std::string SetExport(ToneContext& c, std::string_view value) {
  if (value.empty()) return "the file name is empty";
  c.programme->exportPath = value;
  return {};
}

std::string SetFlacLevel(ToneContext& c, std::string_view value) {
  const auto level = ParseInteger(value, kFlacLevels.low, kFlacLevels.high);
  if (!level)
    return Quoted(Printable(value)) + " is not a level from " + std::to_string(kFlacLevels.low) + " to " +
           std::to_string(kFlacLevels.high);
  c.programme->flacLevel = static_cast<int>(*level);
  c.programme->flacLevelGiven = true;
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
std::string NothingDropped(const ToneContext& c, const ProgrammeChoices& p) {
  const bool plays = !p.list && !p.printBuiltin && p.exportPath.empty();
  if (c.volumeGiven && !plays)
    return "--volume is the volume a programme plays at: " +
           std::string(p.exportPath.empty() ? "nothing plays with --list or --print-builtin"
                                            : "an export writes the tones at their own level");
  if (p.flacLevelGiven) {
    const auto format = FormatOfPath(p.exportPath);
    if (!format || *format != ExportFormat::kFlac)
      return "--flac-level sets the compression of a .flac export" +
             std::string(p.exportPath.empty() ? ", and there is no --export" : ", and the export is not .flac");
  }
  return {};
}

// The command line into `context` and `p`, and the plan; 0, or the exit
// status of a failure after saying why. Where the run sounds, the sound is
// reached before the programme file is read.
int Settle(const ToneWords& words, const Sound& sound, ToneContext& context, ProgrammeChoices& p, Plan& plan) {
  if (const int status = Configure(words, context); status != 0) return status;
  if (p.printBuiltin && (p.list || !p.file.empty() || !p.exportPath.empty()))
    return UsageError("--print-builtin goes alone");
  if (p.list && !p.exportPath.empty()) return UsageError("--list or --export, not both");
  if (std::string error = NothingDropped(context, p); !error.empty()) return UsageError(error);
  if (p.exportPath == "-" && isatty(STDOUT_FILENO)) return UsageError(kNotOntoATerminal);
  if (!p.list && !p.printBuiltin)
    if (const int status = sound.reach(); status != 0) return status;
  Programme programme = BuiltinProgramme();
  if (!p.file.empty()) {
    if (std::string error = LoadProgramme(p.file, programme); !error.empty()) {
      std::fprintf(stderr, "tonegen: %s\n", error.c_str());
      return kExitUsage;
    }
  }
  const int count = static_cast<int>(programme.steps.size());
  if (p.from > count)
    return UsageError("--from: " + std::to_string(p.from) + " is past the last step, " + std::to_string(count));
  plan = MakePlan(programme, p.stepMilliseconds, context.tone.settings.waveform, p.from);
  return 0;
}

int RunProgramme(std::span<char* const> args, const Sound& sound) {
  const std::vector<Option<ToneContext>> options = ProgrammeOptions();
  const ToneWords words = ReadWords(options, args);
  if (AnswersHelpOrVersion("programme", options, words)) return 0;
  Plan plan;
  ProgrammeChoices choices;
  ToneContext context;
  context.programme = &choices;
  if (const int status = Settle(words, sound, context, choices, plan); status != 0) return status;
  if (choices.printBuiltin) return WriteStandardOutput(WriteProgramme(BuiltinProgramme())) ? 0 : kExitFailure;
  if (choices.list) return WriteStandardOutput(ListText(plan)) ? 0 : kExitFailure;
  return sound.soundProgramme(plan, {ValuesOf(context), context.envelope, context.device, choices.exportPath,
                                     choices.flacLevel});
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
    "notes on files written below). WAV and FLAC hold the tones exactly; Ogg\n"
    "Vorbis, Opus and MP3 are written 7, 10 and 6 dB below full scale, the\n"
    "headroom their decoded sound needs not to clip (a note says so), and an Opus\n"
    "export's last 50 ms fade out. Every format carries the programme's title, and\n"
    "the same command writes the same bytes. Programme files (FILE.orvanta, which\n"
    "the window program opens too): a line 'title: NAME', then a step a line,\n"
    "FREQUENCY [MINUTES] [WAVEFORM], # comments (--print-builtin shows one); a\n"
    "file's decimals sound, played or exported (880.5 Hz), the built-in steps'\n"
    "whole hertz. Exit status: 0 done or quit with q, 1 the device\n"
    "or the file failed, 2 bad usage or a bad programme file; a stop signal ends it\n"
    "by that signal (130 for Ctrl-C), after the sound's fade.\n",
    false, ProgrammeTexts, RunProgramme};
