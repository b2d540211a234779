// tonegen: builds and saves tones with the tone-generator component.
//
//   tonegen render -o FILE [options]   writes the image as a .wav file
//
// render never touches the sound device or its volume: it leaves the silent
// platform backend in place. Options go through the component's own setters,
// so out-of-range values are clamped exactly as the component clamps them.
// Exit status: 0 done, 1 the file could not be written, 2 bad usage (one
// line on stderr, no file created or touched).
#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/Options.h"
#include "tonegen/ToneGen.h"

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

struct RenderContext {
  TToneGen& generator;
  std::string output;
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

void PrintUsage(std::FILE* out) {
  std::fputs(
      "usage: tonegen render -o FILE [options]\n"
      "       tonegen --help | --version\n"
      "\n"
      "render builds the tone's WAV image and writes it to FILE: the header, the\n"
      "samples and 32 spare bytes. It never uses the sound device.\n"
      "\n"
      "render options:\n",
      out);
  PrintOptions<RenderContext>(kRenderOptions, out);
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
  return UsageError("unknown command " + Quoted(command));
}
