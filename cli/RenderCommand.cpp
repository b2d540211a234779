// tonegen render -o FILE: builds the tone's WAV image and writes it to FILE
// as the component's ExportFile writes (see platform/OutputFile.h), or to
// standard output for "-". It never touches the sound device or its volume:
// the silent platform backend stays in place. Exit status: 0 done, 1 the
// file could not be written (the system's reason on stderr), 2 bad usage or
// a preset that cannot be read (one line on stderr, no file created or
// touched, nothing written to standard output).
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <vector>

#include "platform/OutputFile.h"

#include "cli/Command.h"
#include "cli/StopSignals.h"
#include "cli/ToneOptions.h"
#include "cli/Usage.h"

namespace {

std::string SetOutput(ToneContext& c, std::string_view value) {
  if (value.empty()) return "the file name is empty";
  c.output = value;
  return {};
}

const Option<ToneContext> kOwnOptions[] = {
    {"output", 'o', "FILE", "the .wav file to write, - for standard output (required)", SetOutput}};

// The output, then the options that shape the tone.
std::vector<Option<ToneContext>> RenderOptions() {
  std::vector<Option<ToneContext>> options(std::begin(kOwnOptions), std::end(kOwnOptions));
  options.insert(options.end(), ToneOptions().begin(), ToneOptions().end());
  return options;
}

std::vector<OptionText> RenderTexts() { return Texts<ToneContext>(kOwnOptions); }

// The image to standard output: a pipe, a terminal or whatever the shell
// opened.
int WriteStandardOutput(const TToneGen& generator) {
  const std::string_view image(reinterpret_cast<const char*>(generator.GetDataBuffer()),
                               static_cast<size_t>(generator.DataBufferSize()));
  return ::WriteStandardOutput(image) ? 0 : kExitFailure;
}

int Render(std::span<char* const> args, char* const*) {
  const std::vector<Option<ToneContext>> options = RenderOptions();
  if (AnswersHelpOrVersion(options, args)) return 0;
  TToneGen generator(nullptr);
  ToneContext context(generator);
  if (const int status = Configure(options, args, context); status != 0) return status;
  if (context.output.empty()) return UsageError("render needs -o FILE");
  if (context.output == "-" && isatty(STDOUT_FILENO)) return UsageError(kNotOntoATerminal);
  if (std::string error = ApplyNotes(context); !error.empty()) return UsageError(error);
  if (!(context.envelope ? generator.PrepareADSR() : generator.Prepare())) {
    std::fputs("tonegen: not enough memory for the image\n", stderr);
    return kExitFailure;
  }
  if (context.output == "-") return WriteStandardOutput(generator);
  if (!generator.ExportFile(context.output)) {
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
    "render builds the tone's WAV image and writes it to FILE: the header, the\n"
    "samples and 32 spare bytes. FILE is replaced whole or not at all (see the\n"
    "notes on files written below); - is standard output. It never uses the\n"
    "sound device.\n",
    true, RenderTexts, Render};
