// The tool's option tables as users of getopt tools write them, one command
// line a row: short forms, attached values, bundled switches, the last of a
// repeated setting winning, one spelling of each option in every command
// (the refusals are in RefusalTest.cpp).
//
// A row that works names the long-form line it must equal: both are run,
// and what they print and the file they write (DIR/out.wav) must be the same.
#include <gtest/gtest.h>

#include <pty.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/cli/ToolProcess.h"

namespace {

namespace fs = std::filesystem;

struct Line {
  const char* name;
  std::vector<std::string> args;  // "DIR/..." is in the scratch folder
  int status;
  std::string err;                // the whole of standard error
  std::vector<std::string> same;  // for status 0: the long form it equals
};

void PrintTo(const Line& line, std::ostream* out) { *out << line.name; }

class CommandLineTest : public testing::TestWithParam<Line> {
 protected:
  void SetUp() override {
    dir = tooltest::MakeScratchFolder();
    ASSERT_FALSE(dir.empty());
    tooltest::WriteText(dir / "p.txt", "title: two\n440\n880 0.5 triangle\n");
    tooltest::WriteText(dir / "preset.txt", "object ToneGen1: TToneGen\n  Frequency = 1000\nend\n");
  }
  void TearDown() override { fs::remove_all(dir); }

  // The line's output: standard output, then the file it wrote, if any.
  struct Outcome {
    tooltest::Result result;
    std::string file;
  };
  Outcome Run(std::vector<std::string> args) {
    for (std::string& a : args)
      for (size_t at; (at = a.find("DIR")) != std::string::npos;) a.replace(at, 3, dir.string());
    Outcome o{tooltest::Run(dir, args), tooltest::ReadText(dir / "out.wav")};
    fs::remove(dir / "out.wav");
    return o;
  }
  fs::path dir;
};

TEST_P(CommandLineTest, ExitsWithItsStatusAndMessage) {
  const Line& line = GetParam();
  const Outcome got = Run(line.args);
  EXPECT_EQ(got.result.status, line.status);
  std::string err = line.err;
  for (size_t at; (at = err.find("DIR")) != std::string::npos;) err.replace(at, 3, dir.string());
  EXPECT_EQ(got.result.err, err);
  if (line.status != 0) {
    EXPECT_EQ(got.result.out, "");
    EXPECT_EQ(got.file, "");
  }
  if (!line.same.empty()) {
    const Outcome expected = Run(line.same);
    ASSERT_EQ(expected.result.status, 0) << expected.result.err;
    EXPECT_FALSE(expected.result.out.empty() && expected.file.empty()) << "the long form wrote nothing";
    EXPECT_TRUE(got.result.out == expected.result.out) << got.result.out << "\n---\n" << expected.result.out;
    EXPECT_TRUE(got.file == expected.file) << got.file.size() << " bytes, not " << expected.file.size();
  }
}

const std::string kHint = " (see tonegen --help)\n";

const Line kLines[] = {
    // Short forms and attached values.
    {"ShortForms",
     {"render", "-o", "DIR/out.wav", "-f", "880", "-d", "250", "-w", "square", "-b", "8", "-r", "44100", "-c", "2"},
     0, "",
     {"render", "--output", "DIR/out.wav", "--frequency", "880", "--duration", "250", "--waveform", "square", "--bits",
      "8", "--rate", "44100", "--stereo"}},
    {"AttachedShortValues", {"render", "-oDIR/out.wav", "-f880", "-d250", "-wsquare", "-c2"}, 0, "",
     {"render", "-o", "DIR/out.wav", "--frequency", "880", "--duration", "250", "--waveform", "square", "--channels",
      "2"}},
    {"AttachedLongValues", {"render", "--output=DIR/out.wav", "--frequency=880", "--waveform=1"}, 0, "",
     {"render", "-o", "DIR/out.wav", "-f", "880", "-w", "square"}},
    {"BundledSwitchesWithAValueLast", {"programme", "-lm0.5", "-pDIR/p.txt"}, 0, "",
     {"programme", "--list", "--minutes", "0.5", "--programme", "DIR/p.txt"}},
    {"BundledValueTakesTheNextWord", {"programme", "-lp", "DIR/p.txt"}, 0, "",
     {"programme", "--list", "--programme", "DIR/p.txt"}},
    // A setting given again: the last one wins, in every command and for
    // every setting, the output file and the preset included.
    {"LastFrequencyWins", {"store", "-f", "440", "--frequency", "880"}, 0, "", {"store", "-f", "880"}},
    {"LastOutputWins", {"render", "-o", "DIR/other.wav", "-o", "DIR/out.wav", "-d", "20"}, 0, "",
     {"render", "-o", "DIR/out.wav", "-d", "20"}},
    {"LastPresetWins", {"store", "--load", "DIR/missing.txt", "--load", "DIR/preset.txt"}, 0, "",
     {"store", "-f", "1000"}},
    {"LastChannelsWin", {"store", "--stereo", "-c", "1"}, 0, "", {"store"}},
    {"LastMinutesWin", {"programme", "-l", "-m", "1", "-m", "2"}, 0, "", {"programme", "-l", "-m", "2"}},
    {"PartialRowsAddUp",
     {"store", "--partial", "0:10:sine:2", "--partial", "1:20:square:3", "--partial", "0:30:noise:4"},
     0,
     "",
     {"store", "--partial", "1:20:square:3", "--partial", "0:30:noise:4"}},
    // One meaning and spelling of the waveform in every command, and one
    // default: the generator's, sine.
    {"ProgrammeWaveformByOrdinal", {"programme", "-l", "-w", "1"}, 0, "", {"programme", "-l", "--waveform", "square"}},
    {"ProgrammeDefaultWaveformIsSine", {"programme", "-l"}, 0, "", {"programme", "-l", "-w", "sine"}},
    {"RenderDefaultWaveformIsSine", {"render", "-o", "DIR/out.wav"}, 0, "", {"render", "-o", "DIR/out.wav", "-w", "0"}},
    // Help and version, wherever they stand (as a value, -h is a value:
    // RefusalTest.cpp).
    {"VersionShort", {"-V"}, 0, "", {"--version"}},
    {"VersionInACommand", {"render", "-V"}, 0, "", {"--version"}},
    {"HelpBundled", {"programme", "-lh"}, 0, "", {"programme", "--help"}},
    {"HelpAfterAnOption", {"store", "-f", "440", "--help"}, 0, "", {"store", "-h"}},
};

INSTANTIATE_TEST_SUITE_P(Lines, CommandLineTest, testing::ValuesIn(kLines),
                         [](const auto& info) { return std::string(info.param.name); });

// A command's help is its own: its usage line and every option it takes,
// none that it does not.
TEST(CommandHelpTest, EachCommandShowsItsOwnOptions) {
  const struct {
    const char* command;
    std::vector<const char*> takes, lacks;
  } kRows[] = {
      {"render", {"--output FILE", "--image", "--frequency HZ", "--load FILE", "--note NOTE"}, {"--loop", "--export"}},
      {"store", {"--frequency HZ", "--load FILE", "--am-note"}, {"--image", "--loop", "--volume"}},
      {"play", {"--loop", "--device NAME", "--volume", "--frequency HZ", "--envelope"}, {"--image", "--export"}},
      {"programme", {"--export FILE", "--flac-level", "--minutes N", "--waveform", "--volume"},
       {"--frequency", "--note", "--load", "--output", "--image"}},
  };
  const fs::path dir = tooltest::MakeScratchFolder();
  ASSERT_FALSE(dir.empty());
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.command);
    const tooltest::Result r = tooltest::Run(dir, {row.command, "--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(r.out.starts_with(std::string("usage: tonegen ") + row.command + " ")) << r.out;
    const size_t list = r.out.find(std::string("\n") + row.command + " options:\n");
    ASSERT_NE(list, std::string::npos) << r.out;
    const std::string options = r.out.substr(list);
    for (const char* option : row.takes) EXPECT_NE(options.find(option), std::string::npos) << option;
    for (const char* option : row.lacks) EXPECT_EQ(options.find(option), std::string::npos) << option;
  }
  fs::remove_all(dir);
}

// Binary data is not written onto a terminal: one line, status 2, as
// compressors refuse; a pipe or file takes it as before.
TEST(TerminalOutputTest, ABinaryImageIsNotWrittenOntoATerminal) {
  const fs::path dir = tooltest::MakeScratchFolder();
  ASSERT_FALSE(dir.empty());
  int master = -1, terminal = -1;
  ASSERT_EQ(openpty(&master, &terminal, nullptr, nullptr, nullptr), 0);
  const std::vector<std::vector<std::string>> lines = {{"render", "-o", "-"},
                                                       {"programme", "-m", "0.01", "--export", "-"}};
  for (const auto& args : lines) {
    const tooltest::Result r = tooltest::Run(dir, args, TONEGEN_PATH, terminal);
    EXPECT_EQ(r.status, 2) << args[0];
    EXPECT_EQ(r.err, "tonegen: binary sound data is not written onto a terminal: redirect standard output, or give "
                     "a file" + kHint)
        << args[0];
  }
  close(terminal);
  close(master);
  fs::remove_all(dir);
}

}  // namespace
