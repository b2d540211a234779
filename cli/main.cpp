// tonegen: builds, saves and plays tones with the tone-generator component.
//
//   tonegen render -o FILE [options]   writes the image as a .wav file
//   tonegen play [options] [--loop]    plays it through the sound device
//
// render never touches the sound device or its volume: it leaves the silent
// platform backend in place. Options go through the component's own setters,
// so out-of-range values are clamped exactly as the component clamps them.
// Exit status: 0 done, 1 the file could not be written, 2 bad usage (one
// line on stderr, no file created or touched).
//
// play installs the ALSA sound player and mixer, so the component saves the
// device volume and sets its own, plays (once and synchronously, or looping
// until SIGINT or SIGTERM) and, as it is destroyed, stops the sound and puts
// the saved volume back. The two signals are held back for the whole play,
// so even one that arrives during a single play (which runs to its end)
// leads to that orderly end, never to a device left at another volume.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/Options.h"
#include "tonegen/ToneGen.h"
#ifdef ORVANTA_HAVE_ALSA
#include "platform/alsa/AlsaMultimedia.h"
#endif

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

struct RenderContext {
  TToneGen& generator;
  std::string output;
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
    {"output", 'o', "FILE", "the .wav file to write (required)", SetOutput},
    {"frequency", 0, "HZ", "frequency of the tone, 20..20000 (440)", SetFrequency},
    {"duration", 0, "MS", "length in milliseconds, 10..32767 (100)", SetDuration},
    {"waveform", 0, "NAME|ORDINAL", "sine, square, triangle, sawtooth, noise or 0..255 (sine)", SetWaveform},
    {"bits", 0, "16|8", "sample width (16)", SetBits},
    {"rate", 0, "96000|44100", "sample rate in Hz (96000)", SetRate},
    {"stereo", 0, "", "two identical channels instead of one", SetStereo},
    {"partial", 0, "ROW:AMP:WAVE:FREQ", "partial row 0..7, unchecked; repeatable", SetPartial},
    {"hz", 0, "", "partial frequencies are in Hz, not multipliers", SetHz},
};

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
      "       tonegen play [options]\n"
      "       tonegen --help | --version\n"
      "\n"
      "render builds the tone's WAV image and writes it to FILE: the header, the\n"
      "samples and 32 spare bytes. It never uses the sound device.\n"
      "\n"
      "render options:\n",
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

int Render(std::span<char* const> args) {
  for (const char* word : args)
    if (IsHelp(word)) {
      PrintUsage(stdout);
      return 0;
    }
  TToneGen generator(nullptr);
  RenderContext context{generator, {}};
  if (std::string error = ParseOptions<RenderContext>(kRenderOptions, args, context); !error.empty())
    return UsageError(error);
  if (context.output.empty()) return UsageError("render needs -o FILE");
  if (!generator.Prepare()) {
    std::fputs("tonegen: not enough memory for the image\n", stderr);
    return kExitFailure;
  }
  if (!generator.ExportFile(context.output)) {
    std::fprintf(stderr, "tonegen: cannot write '%s'\n", context.output.c_str());
    return kExitFailure;
  }
  return 0;
}

int Play(std::span<char* const> args) {
  for (const char* word : args)
    if (IsHelp(word)) {
      PrintUsage(stdout);
      return 0;
    }
#ifdef ORVANTA_HAVE_ALSA
  // Bad usage must not touch the device: check the options on a scratch
  // generator while the silent backend is still in place.
  {
    TToneGen scratch(nullptr);
    RenderContext check{scratch, {}};
    if (std::string error = ParseOptions<RenderContext>(PlayOptions(), args, check); !error.empty())
      return UsageError(error);
  }
  // Held back from here on, in every thread (the player's inherits the mask).
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  platform::alsa::InstallAlsaMultimedia();  // before the component saves the volume
  TToneGen generator(nullptr);
  RenderContext context{generator, {}};
  ParseOptions<RenderContext>(PlayOptions(), args, context);
  generator.SetLoop(context.loop);
  generator.SetAsync(false);
  generator.Play();
  if (context.loop) {
    int signal = 0;
    sigwait(&stopSignals, &signal);
  }
  return 0;  // the generator stops the sound and restores the volume
#else
  (void)args;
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
  if (command == "play") return Play(args.subspan(1));
  return UsageError("unknown command " + Quoted(command));
}
