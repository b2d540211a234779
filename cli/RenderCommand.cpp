// tonegen render -o FILE: builds the tone's WAV image from the options'
// values, byte for byte as a generator with those settings builds it
// (ToneSamples.h), and writes it to FILE (see platform/OutputFile.h), or to
// standard output for "-": as a WAV file every reader takes (RenderWav.h),
// or with --image as the image itself, as the component's ExportFile writes
// it. In one write either way, so that a pipe's reader finds the header and
// the first samples together. No generator is made, so the sound device and
// its volume are never touched. Exit status: 0 done, 1 the
// file could not be written (the system's reason on stderr), 2 bad usage or
// a preset that cannot be read (one line on stderr, no file created or
// touched, nothing written to standard output).
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <new>
#include <optional>
#include <vector>

#include "platform/OutputFile.h"

#include "cli/Command.h"
#include "cli/RenderWav.h"
#include "cli/StopSignals.h"
#include "cli/ToneOptions.h"
#include "cli/Usage.h"
#include "tonegen/ToneSamples.h"

namespace {

std::string SetOutput(ToneContext& c, std::string_view value) {
  if (value.empty()) return "the file name is empty";
  c.output = value;
  return {};
}

std::string SetImage(ToneContext& c, std::string_view) {
  c.image = true;
  return {};
}

const Option<ToneContext> kOwnOptions[] = {
    {"output", 'o', "FILE", "the .wav file to write, - for standard output (required)", SetOutput},
    {"image", 0, "", "write the generator's image as it is: its header, samples and 32 spare bytes", SetImage}};

// The output, then the options that shape the tone.
std::vector<Option<ToneContext>> RenderOptions() {
  std::vector<Option<ToneContext>> options(std::begin(kOwnOptions), std::end(kOwnOptions));
  options.insert(options.end(), ToneOptions().begin(), ToneOptions().end());
  return options;
}

std::vector<OptionText> RenderTexts() { return Texts<ToneContext>(kOwnOptions); }

// The bytes to standard output: a pipe, a terminal or whatever the shell
// opened.
int WriteStandardOutput(const std::vector<uint8_t>& bytes) {
  return ::WriteStandardOutput(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()))
             ? 0
             : kExitFailure;
}

// The bytes to the file, whole or not at all; false with errno set.
bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  platform::OutputFile file = platform::OutputFile::Open(path, bytes.size());
  if (file.Write(bytes.data(), bytes.size()) && file.Commit()) return true;
  errno = file.Error();
  return false;
}

// The image from the tone's settings, or nothing when there is no memory
// for it.
std::optional<std::vector<uint8_t>> Image(const ToneSettings& settings, bool envelope) {
  try {
    std::vector<uint8_t> image(static_cast<size_t>(ImageBytes(settings)));
    if (BuildImage(settings, envelope, image.data())) return image;
  } catch (const std::bad_alloc&) {
  }
  return std::nullopt;
}

int Render(std::span<char* const> args, const Sound&) {
  const std::vector<Option<ToneContext>> options = RenderOptions();
  const ToneWords words = ReadWords(options, args);
  if (AnswersHelpOrVersion("render", options, words)) return 0;
  ToneContext context;
  if (const int status = Configure(words, context); status != 0) return status;
  if (context.output.empty()) return UsageError("render needs -o FILE");
  if (context.output == "-" && isatty(STDOUT_FILENO)) return UsageError(kNotOntoATerminal);
  if (std::string error = ApplyNotes(context); !error.empty()) return UsageError(error);
  const std::optional<std::vector<uint8_t>> image = Image(context.tone.settings, context.envelope);
  if (!image) {
    std::fputs("tonegen: not enough memory for the image\n", stderr);
    return kExitFailure;
  }
  const std::vector<uint8_t> bytes = context.image ? *image : WavFromImage(image->data(), image->size());
  if (context.output == "-") return WriteStandardOutput(bytes);
  if (!WriteFile(context.output, bytes)) {
    const int error = errno;
    if (error == EPIPE) EndBySignal(SIGPIPE);  // a FIFO's reader has gone
    std::fprintf(stderr, "tonegen: cannot write %s: %s\n", Quoted(Printable(context.output)).c_str(),
                 std::strerror(error));
    return kExitFailure;
  }
  return 0;
}

}  // namespace

extern const Command kRenderCommand = {
    "render", "render -o FILE [options]",
    "render builds the tone's WAV image and writes it to FILE as a WAV file every\n"
    "reader takes: the image's samples in whole frames, the sizes exact, nothing\n"
    "after the data. With --image it writes the image itself, byte for byte as\n"
    "the generator holds it: the header, the samples and 32 spare bytes (which\n"
    "some readers take for a damaged chunk). FILE is replaced whole or not at all\n"
    "(see the notes on files written below); - is standard output. It never uses\n"
    "the sound device.\n",
    true, RenderTexts, Render};
