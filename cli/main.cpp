// tonegen: builds, saves and plays tones with the tone-generator component.
//
//   tonegen render -o FILE [options]   writes the image as a .wav file
//   tonegen store [options]            prints the generator's stored description
//   tonegen play [options] [--loop]    plays it through the sound device
//
// --load FILE starts from a stored description (a preset, as store prints
// it); the other options then apply on top of it, wherever --load stands.
//
// render never touches the sound device or its volume: it leaves the silent
// platform backend in place. Options go through the component's own setters,
// so out-of-range values are clamped exactly as the component clamps them.
// Exit status: 0 done, 1 the file could not be written, 2 bad usage or a
// preset that cannot be read (one line on stderr, no file created or
// touched).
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
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/Options.h"
#include "cli/Preset.h"
#include "tonegen/ToneGen.h"
#ifdef ORVANTA_HAVE_ALSA
#include "platform/alsa/AlsaMultimedia.h"
#elif defined(ORVANTA_PLAY_PROGRAM)
#include "cli/PlayProgram.h"
#endif

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

// The text for a one-line message: control bytes as \xNN, long texts cut.
std::string Printable(std::string_view text) {
  constexpr size_t kShown = 60;
  std::string shown;
  for (const char ch : text.substr(0, kShown)) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 32 || c == 127) {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      shown += escaped;
    } else {
      shown += ch;
    }
  }
  if (text.size() > kShown) shown += "...";
  return shown;
}

struct RenderContext {
  explicit RenderContext(TToneGen& g) : generator(g) {}
  TToneGen& generator;
  std::string output;
  bool envelope = false;  // build the enveloped image, as PrepareADSR does
  // Note names wait until every other option has been applied: --note comes
  // after --frequency, and each --am-note divides by the final frequency.
  std::vector<std::string> notes;
  std::vector<std::pair<TTGAMLevel, std::string>> amNotes;
  bool loop = false;  // play only
};

std::string SetOutput(RenderContext& c, std::string_view value) {
  if (value.empty()) return "the file name is empty";
  c.output = value;
  return {};
}

std::string SetFrequency(RenderContext& c, std::string_view value) {
  const auto hz = ParseSaturatedInt16(value);
  if (!hz) return Quoted(value) + " is not a whole number of Hz";
  c.generator.SetFrequency(*hz);
  return {};
}

std::string SetDuration(RenderContext& c, std::string_view value) {
  const auto ms = ParseSaturatedInt16(value);
  if (!ms) return Quoted(value) + " is not a whole number of milliseconds";
  c.generator.SetDuration(*ms);
  return {};
}

std::string SetWaveform(RenderContext& c, std::string_view value) {
  const auto wave = ParseWaveform(value);
  if (!wave) return Quoted(value) + " is not sine, square, triangle, sawtooth, noise or 0..255";
  c.generator.SetWaveform(*wave);
  return {};
}

std::string SetBits(RenderContext& c, std::string_view value) {
  if (value == "16") c.generator.SetResolution(tg16Bit);
  else if (value == "8") c.generator.SetResolution(tg8Bit);
  else return Quoted(value) + " is not 16 or 8";
  return {};
}

std::string SetRate(RenderContext& c, std::string_view value) {
  if (value == "96000") c.generator.SetQuality(tgHiQ);
  else if (value == "44100") c.generator.SetQuality(tgLoQ);
  else return Quoted(value) + " is not 96000 or 44100";
  return {};
}

std::string SetStereo(RenderContext& c, std::string_view) {
  c.generator.SetStereo(true);
  return {};
}

std::string SetEnvelope(RenderContext& c, std::string_view) {
  c.envelope = true;
  return {};
}

// An envelope percentage, through the component's setter (clamped to 0..100).
template <void (TToneGen::*Setter)(int16_t)>
std::string SetPercent(RenderContext& c, std::string_view value) {
  const auto percent = ParseSaturatedInt16(value);
  if (!percent) return Quoted(value) + " is not a whole number of percent";
  (c.generator.*Setter)(*percent);
  return {};
}

// ROW:AMPLITUDE:WAVEFORM:FREQUENCY, stored unchecked in the partial row.
std::string SetPartial(RenderContext& c, std::string_view value) {
  std::vector<std::string_view> fields;
  for (size_t start = 0;;) {
    const size_t colon = value.find(':', start);
    fields.push_back(value.substr(start, colon - start));
    if (colon == std::string_view::npos) break;
    start = colon + 1;
  }
  if (fields.size() != 4) return Quoted(value) + " is not ROW:AMPLITUDE:WAVEFORM:FREQUENCY";
  const auto row = ParseInteger(fields[0], 0, kPartialRows - 1);
  if (!row) return "row " + Quoted(fields[0]) + " is not 0..7";
  const auto amplitude = ParseInteger(fields[1], -32768, 32767);
  if (!amplitude) return "amplitude " + Quoted(fields[1]) + " is not a whole number in -32768..32767";
  const auto wave = ParseWaveform(fields[2]);
  if (!wave) return "waveform " + Quoted(fields[2]) + " is not sine, square, triangle, sawtooth, noise or 0..255";
  const auto frequency = ParseSingle(fields[3]);
  if (!frequency) return "frequency " + Quoted(fields[3]) + " is not a decimal number";
  c.generator.SetAMParameter(static_cast<TTGAMLevel>(*row), static_cast<int16_t>(*amplitude), *frequency, *wave);
  return {};
}

std::string SetHz(RenderContext& c, std::string_view) {
  c.generator.SetAMUseMultiplier(false);
  return {};
}

std::string AddNote(RenderContext& c, std::string_view value) {
  c.notes.emplace_back(value);
  return {};
}

// ROW:TEXT, the row 0..7 of the partial table and a note name.
std::string AddAMNote(RenderContext& c, std::string_view value) {
  const size_t colon = value.find(':');
  if (colon == std::string_view::npos) return Quoted(Printable(value)) + " is not ROW:NOTE";
  const auto row = ParseInteger(value.substr(0, colon), 0, kPartialRows - 1);
  if (!row) return "row " + Quoted(Printable(value.substr(0, colon))) + " is not 0..7";
  c.amNotes.emplace_back(static_cast<TTGAMLevel>(*row), value.substr(colon + 1));
  return {};
}

std::string RejectedNote(std::string_view option, std::string_view text) {
  return std::string(option) + ": " + Quoted(Printable(text)) +
         " is not a note name (such as A, C#, B-, O5D#, <A or N60) within 20..20000 Hz";
}

// Applies the note names in the order given; the first rejected one is the
// error, and the caller then writes nothing.
std::string ApplyNotes(RenderContext& c) {
  for (const std::string& text : c.notes)
    if (c.generator.SetNote(text) == 0) return RejectedNote("--note", text);
  for (const auto& [row, text] : c.amNotes)
    if (c.generator.SetAMNote(row, text) == 0.0f) return RejectedNote("--am-note", text);
  return {};
}

// --load is applied before the other options, by FindPreset.
std::string SkipLoad(RenderContext&, std::string_view) { return {}; }

std::string SetLoop(RenderContext& c, std::string_view) {
  c.loop = true;
  return {};
}

// LEFT[:RIGHT] in percent; RIGHT defaults to LEFT. Clamped by the component.
std::string SetVolume(RenderContext& c, std::string_view value) {
  const size_t colon = value.find(':');
  const auto left = ParseSaturatedInt16(value.substr(0, colon));
  const auto right = colon == std::string_view::npos ? left : ParseSaturatedInt16(value.substr(colon + 1));
  if (!left || !right) return Quoted(value) + " is not LEFT[:RIGHT] in percent";
  c.generator.SetLeftVolume(*left);
  c.generator.SetRightVolume(*right);
  return {};
}

const Option<RenderContext> kRenderOptions[] = {
    {"output", 'o', "FILE", "the .wav file to write (required; render only)", SetOutput},
    {"load", 0, "FILE", "start from the stored description in FILE", SkipLoad},
    {"frequency", 0, "HZ", "frequency of the tone, 20..20000 (440)", SetFrequency},
    {"duration", 0, "MS", "length in milliseconds, 10..32767 (100)", SetDuration},
    {"waveform", 0, "NAME|ORDINAL", "sine, square, triangle, sawtooth, noise or 0..255 (sine)", SetWaveform},
    {"bits", 0, "16|8", "sample width (16)", SetBits},
    {"rate", 0, "96000|44100", "sample rate in Hz (96000)", SetRate},
    {"stereo", 0, "", "two identical channels instead of one", SetStereo},
    {"partial", 0, "ROW:AMP:WAVE:FREQ", "partial row 0..7, unchecked; repeatable", SetPartial},
    {"hz", 0, "", "partial frequencies are in Hz, not multipliers", SetHz},
    {"envelope", 0, "", "shape the tone with the envelope below", SetEnvelope},
    {"attack", 0, "PCT", "envelope: share of the data for the rise, 0..100 (10)", SetPercent<&TToneGen::SetAttack>},
    {"hold", 0, "PCT", "envelope: share for the plateau, 0..100 (5)", SetPercent<&TToneGen::SetHold>},
    {"decay", 0, "PCT", "envelope: share for the fall to the sustain level, 0..100 (20)",
     SetPercent<&TToneGen::SetDecay>},
    {"sustain", 0, "PCT", "envelope: sustain level in percent of full, 0..100 (50)", SetPercent<&TToneGen::SetSustain>},
    {"release", 0, "PCT", "envelope: share for the fade, 0..100 (30)", SetPercent<&TToneGen::SetRelease>},
    {"note", 0, "NOTE", "frequency of the tone as a note name, after --frequency; repeatable", AddNote},
    {"am-note", 0, "ROW:NOTE", "partial row 0..7 frequency as a note name, after --note; repeatable", AddAMNote},
};
// store takes the same options but the output file.
const std::span<const Option<RenderContext>> kStoreOptions = std::span(kRenderOptions).subspan(1);

struct PresetContext {
  std::string path;
};

std::string RecordPreset(PresetContext& c, std::string_view value) {
  if (!c.path.empty()) return "given twice";
  if (value.empty()) return "the file name is empty";
  c.path = value;
  return {};
}
std::string IgnoreOption(PresetContext&, std::string_view) { return {}; }

// A first pass over the same words, reading them exactly as the options
// table does, that picks out the --load file only.
std::string FindPreset(std::span<const Option<RenderContext>> table, std::span<char* const> args,
                       std::string& path) {
  std::vector<Option<PresetContext>> shadow;
  for (const auto& o : table)
    shadow.push_back({o.name, o.shortName, o.argument, o.help, o.name == "load" ? RecordPreset : IgnoreOption});
  PresetContext preset;
  std::string error = ParseOptions<PresetContext>(shadow, args, preset);
  path = preset.path;
  return error;
}

// play takes the render options that shape the tone (all but the output) and
// its own.
std::vector<Option<RenderContext>> PlayOptions() {
  std::vector<Option<RenderContext>> options;
  for (const auto& option : kRenderOptions)
    if (option.apply != SetOutput) options.push_back(option);
  options.push_back({"loop", 0, "", "repeat until Ctrl-C or SIGTERM (else play once and wait)", SetLoop});
  options.push_back({"volume", 0, "LEFT[:RIGHT]", "device volume in percent while playing (100)", SetVolume});
  return options;
}

void PrintUsage(std::FILE* out) {
  std::fputs(
      "usage: tonegen render -o FILE [options]\n"
      "       tonegen store [options]\n"
      "       tonegen play [options]\n"
      "       tonegen --help | --version\n"
      "\n"
      "render builds the tone's WAV image and writes it to FILE: the header, the\n"
      "samples and 32 spare bytes. It never uses the sound device.\n"
      "store prints the generator's stored description, a preset for --load.\n"
      "--load FILE applies first, then the other options on top of it.\n"
      "\n"
      "Note names: A to G with # or + (sharp) or - (flat), after O0..O9 or any\n"
      "< and > to set or move the octave (4 at first, carried from one note to\n"
      "the next, A being the first note of an octave), or N0..N114 for a note\n"
      "number (48 is A, 440 Hz). The notes are applied after all other options,\n"
      "--note first, then --am-note in the order given.\n"
      "\n"
      "options:\n",
      out);
  PrintOptions<RenderContext>(kRenderOptions, out);
  std::fputs(
      "\n"
      "play plays the tone on ALSA's default device and sets the device volume while\n"
      "it plays; at the end it puts back the volume it found. Nothing is reported\n"
      "when the device cannot play (ORVANTA_SOUND_DEBUG=1 prints why).\n"
      "\n"
      "play options:\n",
      out);
  PrintOptions<RenderContext>(PlayOptions(), out);
}

int UsageError(const std::string& message) {
  std::fprintf(stderr, "tonegen: %s (see tonegen --help)\n", message.c_str());
  return kExitUsage;
}

bool IsHelp(std::string_view word) { return word == "--help" || word == "-h"; }

bool AsksForHelp(std::span<char* const> args) {
  for (const char* word : args)
    if (IsHelp(word)) {
      PrintUsage(stdout);
      return true;
    }
  return false;
}

// The preset first, then the other options; returns the exit status for a
// failure, or 0.
int Configure(std::span<const Option<RenderContext>> table, std::span<char* const> args, RenderContext& context) {
  std::string preset;
  if (std::string error = FindPreset(table, args, preset); !error.empty()) return UsageError(error);
  if (!preset.empty()) {
    if (std::string error = LoadPreset(context.generator, preset); !error.empty()) {
      std::fprintf(stderr, "tonegen: %s\n", error.c_str());
      return kExitUsage;
    }
  }
  if (std::string error = ParseOptions<RenderContext>(table, args, context); !error.empty())
    return UsageError(error);
  return 0;
}

int Render(std::span<char* const> args) {
  if (AsksForHelp(args)) return 0;
  TToneGen generator(nullptr);
  RenderContext context(generator);
  if (const int status = Configure(kRenderOptions, args, context); status != 0) return status;
  if (context.output.empty()) return UsageError("render needs -o FILE");
  if (std::string error = ApplyNotes(context); !error.empty()) return UsageError(error);
  if (!(context.envelope ? generator.PrepareADSR() : generator.Prepare())) {
    std::fputs("tonegen: not enough memory for the image\n", stderr);
    return kExitFailure;
  }
  if (!generator.ExportFile(context.output)) {
    std::fprintf(stderr, "tonegen: cannot write '%s'\n", context.output.c_str());
    return kExitFailure;
  }
  return 0;
}

int Store(std::span<char* const> args) {
  if (AsksForHelp(args)) return 0;
  TToneGen generator(nullptr);
  generator.SetName("ToneGen1");
  RenderContext context(generator);
  if (const int status = Configure(kStoreOptions, args, context); status != 0) return status;
  if (std::string error = ApplyNotes(context); !error.empty()) return UsageError(error);
  const std::string text = StorePreset(generator);
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
    std::fputs("tonegen: cannot write the description\n", stderr);
    return kExitFailure;
  }
  return 0;
}

// argv is the whole command line, for the hand-over to the companion.
int Play(std::span<char* const> args, char* const* argv) {
  if (AsksForHelp(args)) return 0;
#ifdef ORVANTA_HAVE_ALSA
  (void)argv;
  const std::vector<Option<RenderContext>> options = PlayOptions();
  // Bad usage must not touch the device: check the options on a scratch
  // generator while the silent backend is still in place.
  {
    TToneGen scratch(nullptr);
    RenderContext check(scratch);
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
  RenderContext context(generator);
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

int main(int argc, char** argv) {
  const std::span<char* const> args(argv + 1, argc > 0 ? argc - 1 : 0);
  if (args.empty()) return UsageError("no command given");
  const std::string_view command = args[0];
  if (IsHelp(command)) {
    PrintUsage(stdout);
    return 0;
  }
  if (command == "--version") {
    std::printf("tonegen %s\n", ORVANTA_VERSION);
    return 0;
  }
  if (command == "render") return Render(args.subspan(1));
  if (command == "store") return Store(args.subspan(1));
  if (command == "play") return Play(args.subspan(1), argv);
  return UsageError("unknown command " + Quoted(command));
}
