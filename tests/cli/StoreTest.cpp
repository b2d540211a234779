// tonegen store and --load, run as a process: store prints the component's
// own stored description, --load starts from one, a bad preset stops the
// tool before it writes anything.
#include <gtest/gtest.h>

#include <algorithm>

#include "component/Streaming.h"
#include "tests/cli/ToolProcess.h"
#include "tonegen/ToneGen.h"
#include "tonegen/ToneGenClass.h"
#include "tonegen/ToneSettings.h"

namespace {

namespace fs = std::filesystem;
using tooltest::Result;

// The layout counts as much as the values: StoringALoadedPresetGivesItBack expects the tool to
// print this text back byte for byte, so property order, indentation, hex grouping and line breaks
// have to be the writer's own.
const char kPreset[] =
    "object Bright: TToneGen\n"
    "  Frequency = 1000\n"
    "  Duration = 200\n"
    "  Waveform = tgSquare\n"
    "  AMLevel = tgAMLevel2\n"
    "  AMAmplitude = 20\n"
    "  AMWaveform = tgTriangle\n"
    "  AMFrequency = 3.0\n"
    "  AMArrayData = {\n"
    "    07000000 00000000 00000000 0000003F 14000000 02000000 00004040 00000000\n"
    "    00000000 0000C03F 00000000 00000000 00000040 00000000 00000000 00002040\n"
    "    00000000 00000000 00004040 00000000 00000000 00006040 00000000 00000000\n"
    "    00008040}\n"
    "end\n";

// Builds the expected text in this process, for comparison with the tool's stdout. The name has to
// be ToneGen1, because it appears in the object header the tool prints. One test calls this twice,
// so registering the class must tolerate repetition.
std::string Stored(const ToneSettings& settings) {
  RegisterToneGenClass();
  TToneGen g(nullptr);
  g.SetName("ToneGen1");
  Apply(settings, g);
  return component::StoreToText(g);
}

class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = tooltest::MakeScratchFolder();
    // An empty path means the folder could not be made. Going on would turn preset into the
    // relative name preset.txt and write it to the current directory.
    ASSERT_FALSE(dir.empty());
    preset = (dir / "preset.txt").string();
    tooltest::WriteText(preset, kPreset);
    target = (dir / "out.wav").string();
  }
  void TearDown() override { fs::remove_all(dir); }
  Result Run(const std::vector<std::string>& args) { return tooltest::Run(dir, args); }

  fs::path dir;
  std::string preset, target;
};

TEST_F(StoreTest, PrintsTheStoredDescriptionOfTheConfiguredGenerator) {
  const Result fresh = Run({"store"});
  EXPECT_EQ(fresh.status, 0) << fresh.err;
  EXPECT_EQ(fresh.out, Stored({}));
  EXPECT_NE(fresh.out.find("object ToneGen1: TToneGen\n"), std::string::npos);

  // The partial reads row:amplitude:waveform:frequency, so 3:40:noise:1000 becomes partials[3]
  // with 40, 1000 and tgNoise below, where frequency stands before waveform. --hz corresponds to
  // useMultiplier = false.
  const Result r = Run({"store", "--frequency", "9918", "--waveform", "square", "--bits", "8", "--stereo", "--partial",
                        "3:40:noise:1000", "--hz"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  ToneSettings s{.frequency = 9918, .waveform = tgSquare, .resolution = tg8Bit, .stereo = true, .useMultiplier = false};
  s.partials[3] = {40, 1000.0f, tgNoise};
  EXPECT_EQ(r.out, Stored(s));
}

TEST_F(StoreTest, StoringALoadedPresetGivesItBack) {
  const Result r = Run({"store", "--load", preset});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, kPreset);
}

// --load - is standard input, as --programme - is: not a file named "-"
// (there is one, in the folder the tool runs in).
TEST_F(StoreTest, LoadDashReadsStandardInput) {
  tooltest::WriteText(dir / "-", "not a preset");
  const auto fromStandardInput = [this](const std::string& command, const std::string& input) {
    return tooltest::Run(dir, {"-c", "cd '" + dir.string() + "' && '" + TONEGEN_PATH + "' " + command + " < " + input},
                         "/bin/sh");
  };
  const Result stored = fromStandardInput("store --load -", "preset.txt");
  EXPECT_EQ(stored.status, 0) << stored.err;
  EXPECT_EQ(stored.out, kPreset);
  const Result rendered = fromStandardInput("render -o piped.wav --load -", "preset.txt");
  EXPECT_EQ(rendered.status, 0) << rendered.err;
  EXPECT_EQ(Run({"render", "-o", target, "--load", preset}).status, 0);
  EXPECT_EQ(tooltest::ReadText(dir / "piped.wav"), tooltest::ReadText(target));
  const Result empty = fromStandardInput("store --load -", "/dev/null");
  EXPECT_EQ(empty.status, 2);
  EXPECT_TRUE(empty.err.starts_with("tonegen: standard input: ")) << empty.err;
}

TEST_F(StoreTest, RenderStartsFromThePresetThenAppliesTheOtherOptions) {
  // --load stands last but applies first: the frequency given wins.
  const Result r = Run({"render", "-o", target, "--image", "--frequency", "500", "--load=" + preset});
  EXPECT_EQ(r.status, 0) << r.err;
  RegisterToneGenClass();
  TToneGen g(nullptr);
  component::LoadFromText(g, kPreset);
  g.SetFrequency(500);
  ASSERT_TRUE(g.Prepare());
  const std::string expected(reinterpret_cast<const char*>(g.GetDataBuffer()), g.DataBufferSize());
  EXPECT_EQ(g.Duration(), 200);
  EXPECT_EQ(g.AMAmplitudes(1), 20);
  const std::string written = tooltest::ReadText(target);
  EXPECT_EQ(written.size(), expected.size());
  EXPECT_TRUE(written == expected) << "the file differs from the in-process image";
}

TEST_F(StoreTest, ABadPresetStopsWithItsReadErrorAndWritesNothing) {
  struct Case {
    const char* name;
    std::string text;  // written to bad.txt, unless path names another file
    std::string message;
    std::string path = {};
  };
  const std::string row0 = "object G: TToneGen\n  AMArrayData = {07000000 ";  // then row 0's fields
  // Messages are fragments searched for in stderr, with lines counted from 1 at the object header.
  // The NUL in the binary case is appended as a char, because a literal converted to std::string
  // would stop there. The row amplitude 70110000 is read low byte first: 0x1170, the 4464 in the
  // message.
  const Case cases[] = {
      {"missing file", "", "cannot read '", (dir / "none.txt").string()},
      {"folder", "", "cannot read '" + dir.string() + "': Is a directory", dir.string()},
      {"endless", "", "larger than 1 MiB, not a stored description", "/dev/zero"},
      {"over 1 MiB", "object G: TToneGen\n" + std::string(1 << 20, ' ') + "\nend\n", "larger than 1 MiB"},
      {"binary", std::string("object G: TToneGen\n  Frequency = 440") + '\0' + "\nend\n",
       "line 2: binary data (byte 0x00), not a stored description"},
      {"not UTF-8", "object G: TToneGen\n// caf\xE9\nend\n", "line 2: not UTF-8 text"},
      {"overlong UTF-8", "object G: TToneGen\n  // \xC0\xAF\nend\n", "line 2: not UTF-8 text"},
      {"malformed", "object G: TToneGen\n  Frequency 440\nend\n", "line 2: Frequency: expected '='"},
      {"unknown property", "object G: TToneGen\n  Volume = 3\nend\n", "line 2: Volume: unknown property of TToneGen"},
      {"wrong type", "object G: TToneGen\n  Stereo = 1\nend\n", "line 2: Stereo: expected true or false"},
      {"other class", "object Form1: TForm1\nend\n", "line 1: expected an object of class TToneGen, found TForm1"},
      {"nested object", "object G: TToneGen\n  object H: TToneGen\n  end\nend\n",
       "line 2: a preset holds one generator, not the nested object H"},
      {"bad hexadecimal", "object G: TToneGen\n  AMArrayData = {07 0x}\nend\n", "line 2: AMArrayData: bad hexadecimal"},
      {"cut payload", "object G: TToneGen\n  AMArrayData = {07000000 0100}\nend\n",
       "line 2: AMArrayData: the partial table ends inside row 0"},
      {"out of range", "object G: TToneGen\n  Duration = 60000\nend\n",
       "line 2: Duration: 60000 is not within 10..32767 milliseconds"},
      {"rows past the table", "object G: TToneGen\n  AMArrayData = {08000000}\nend\n",
       "line 2: AMArrayData: holds rows 0..8, the partial table has rows 0..7"},
      {"row amplitude", row0 + "70110000 00000000 0000803F}\nend\n",
       "line 2: AMArrayData: row 0: amplitude 4464 is not within 0..100 percent"},
      {"row frequency", row0 + "0A000000 00000000 0000C07F}\nend\n",
       "line 2: AMArrayData: row 0: frequency nan is not within 0..20000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = c.path.empty() ? dir / "bad.txt" : fs::path(c.path);
    if (c.path.empty()) tooltest::WriteText(file, c.text);
    for (const std::vector<std::string>& args : {std::vector<std::string>{"render", "-o", target, "--load", file.string()},
                                                 std::vector<std::string>{"store", "--load", file.string()}}) {
      const Result r = Run(args);
      EXPECT_EQ(r.status, 2) << args[0];
      EXPECT_EQ(r.out, "") << args[0];
      EXPECT_TRUE(r.err.starts_with("tonegen: ")) << r.err;
      EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
      // The folder is shared by the whole loop and target is not removed between runs, so a file
      // left by one run also fails those after it.
      EXPECT_FALSE(fs::exists(target)) << args[0];
    }
  }
}

// A preset the user may not read: as root, the tool runs as nobody.
TEST_F(StoreTest, AnUnreadablePresetSaysWhy) {
  fs::permissions(preset, fs::perms::owner_write);
  // mkdtemp leaves the folder open to its owner alone. Search permission for others lets the
  // nobody user get as far as the file, so the refusal comes from the preset's own mode.
  fs::permissions(dir, fs::perms::owner_all | fs::perms::others_exec);
  // Root bypasses file modes, so the tool is then started through setpriv, which drops user, group
  // and supplementary groups before executing it. The capture files are opened while the child is
  // still root, so the reduced user needs no write access to the folder.
  const Result r = geteuid() == 0 ? tooltest::Run(dir, {"--reuid=65534", "--regid=65534", "--clear-groups",
                                                       TONEGEN_PATH, "store", "--load", preset},
                                                  "/usr/bin/setpriv")
                                  : Run({"store", "--load", preset});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "tonegen: cannot read '" + preset + "': Permission denied\n");
}

TEST_F(StoreTest, BadUsage) {
  const std::vector<std::vector<std::string>> cases = {
      {"store", "--load"},
      {"store", "--load="},
      {"store", "-o", target},
      {"store", "--frequency", "abc"},
  };
  for (const auto& args : cases) {
    const Result r = Run(args);
    EXPECT_EQ(r.status, 2) << args.back();
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
  EXPECT_FALSE(fs::exists(target));
}

}  // namespace
