// tonegen store and --load, run as a process: store prints the component's
// own stored description, --load starts from one, a bad preset stops the
// tool before it writes anything.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "component/Streaming.h"
#include "tests/cli/ToolProcess.h"
#include "tonegen/ToneGen.h"
#include "tonegen/ToneGenClass.h"

namespace {

namespace fs = std::filesystem;
using tooltest::Result;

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

std::string Stored(const std::function<void(TToneGen&)>& configure) {
  RegisterToneGenClass();
  TToneGen g(nullptr);
  g.SetName("ToneGen1");
  configure(g);
  return component::StoreToText(g);
}

class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = tooltest::MakeScratchFolder();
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
  EXPECT_EQ(fresh.out, Stored([](TToneGen&) {}));
  EXPECT_NE(fresh.out.find("object ToneGen1: TToneGen\n"), std::string::npos);

  const Result r = Run({"store", "--frequency", "9918", "--waveform", "square", "--bits", "8", "--stereo", "--partial",
                        "3:40:noise:1000", "--hz"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, Stored([](TToneGen& g) {
              g.SetFrequency(9918);
              g.SetWaveform(tgSquare);
              g.SetResolution(tg8Bit);
              g.SetStereo(true);
              g.SetAMParameter(tgAMLevel4, 40, 1000.0f, tgNoise);
              g.SetAMUseMultiplier(false);
            }));
}

TEST_F(StoreTest, StoringALoadedPresetGivesItBack) {
  const Result r = Run({"store", "--load", preset});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, kPreset);
}

TEST_F(StoreTest, RenderStartsFromThePresetThenAppliesTheOtherOptions) {
  // --load stands last but applies first: the frequency given wins.
  const Result r = Run({"render", "-o", target, "--frequency", "500", "--load=" + preset});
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
    const char* text;  // nullptr: no such file
    const char* message;
  };
  const Case cases[] = {
      {"missing file", nullptr, "cannot read '"},
      {"malformed", "object G: TToneGen\n  Frequency 440\nend\n", "line 2: Frequency: expected '='"},
      {"unknown property", "object G: TToneGen\n  Volume = 3\nend\n", "line 2: Volume: unknown property of TToneGen"},
      {"wrong type", "object G: TToneGen\n  Stereo = 1\nend\n", "line 2: Stereo: expected true or false"},
      {"other class", "object Form1: TForm1\nend\n", "line 1: expected an object of class TToneGen, found TForm1"},
      {"bad hexadecimal", "object G: TToneGen\n  AMArrayData = {07 0x}\nend\n", "line 2: AMArrayData: bad hexadecimal"},
      {"cut payload", "object G: TToneGen\n  AMArrayData = {07000000 0100}\nend\n",
       "line 2: AMArrayData: the partial table ends inside row 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = dir / "bad.txt";
    fs::remove(file);
    if (c.text != nullptr) tooltest::WriteText(file, c.text);
    for (const std::vector<std::string>& args : {std::vector<std::string>{"render", "-o", target, "--load", file.string()},
                                                 std::vector<std::string>{"store", "--load", file.string()}}) {
      const Result r = Run(args);
      EXPECT_EQ(r.status, 2) << args[0];
      EXPECT_EQ(r.out, "") << args[0];
      EXPECT_TRUE(r.err.starts_with("tonegen: ")) << r.err;
      EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
      EXPECT_FALSE(fs::exists(target)) << args[0];
    }
  }
}

TEST_F(StoreTest, BadUsage) {
  const std::vector<std::vector<std::string>> cases = {
      {"store", "--load", preset, "--load", preset},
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
