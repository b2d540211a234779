// tonegen render, run as a process: the file it writes is the component's
// image for the same settings, and bad usage writes nothing.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "tests/cli/ToolProcess.h"
#include "tonegen/ToneGen.h"

namespace {

namespace fs = std::filesystem;

using tooltest::ReadText;
using tooltest::Result;

class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "tonegen-cli-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    target = (dir / "out.wav").string();
  }
  void TearDown() override { fs::remove_all(dir); }

  // Runs tonegen with the arguments; stdout and stderr go to files.
  Result Run(const std::vector<std::string>& args) { return tooltest::Run(dir, args); }

  fs::path dir;
  std::string target;
};

std::string ImageOf(const std::function<void(TToneGen&)>& configure, bool envelope) {
  TToneGen g(nullptr);
  configure(g);
  if (!(envelope ? g.PrepareADSR() : g.Prepare())) return {};
  return {reinterpret_cast<const char*>(g.GetDataBuffer()), static_cast<size_t>(g.DataBufferSize())};
}

struct RenderCase {
  const char* name;
  std::vector<std::string> options;
  std::function<void(TToneGen&)> configure;  // the same settings, in process
  bool envelope = false;                      // the image is PrepareADSR's
};

void PrintTo(const RenderCase& c, std::ostream* os) { *os << c.name; }

const RenderCase kRenderCases[] = {
    {"Defaults", {}, [](TToneGen&) {}},
    {"ProgrammeSquare",
     {"--frequency", "9918", "--duration", "3000", "--waveform", "square"},
     [](TToneGen& g) {
       g.SetFrequency(9918);
       g.SetDuration(3000);
       g.SetWaveform(tgSquare);
     }},
    {"EightBitLowRateStereoByOrdinal",
     {"--waveform=3", "--bits", "8", "--rate", "44100", "--stereo", "--frequency=1000"},
     [](TToneGen& g) {
       g.SetWaveform(tgSawtooth);
       g.SetResolution(tg8Bit);
       g.SetQuality(tgLoQ);
       g.SetStereo(true);
       g.SetFrequency(1000);
     }},
    {"ClampedLikeTheComponent",
     {"--frequency", "100000", "--duration", "-5"},
     [](TToneGen& g) {
       g.SetFrequency(20000);
       g.SetDuration(10);
     }},
    {"PartialsUnchecked",
     {"--partial", "0:30:sine:0.5", "--partial", "2:150:square:2", "--partial", "3:-40:7:1e30"},
     [](TToneGen& g) {
       g.SetAMParameter(tgAMLevel1, 30, 0.5f, tgSine);
       g.SetAMParameter(tgAMLevel3, 150, 2.0f, tgSquare);
       g.SetAMParameter(tgAMLevel4, -40, 1e30f, static_cast<TTGWave>(7));
     }},
    {"PartialInHz",
     {"--hz", "--partial", "1:50:triangle:330.75", "--rate", "44100"},
     [](TToneGen& g) {
       g.SetAMUseMultiplier(false);
       g.SetAMParameter(tgAMLevel2, 50, 330.75f, tgTriangle);
       g.SetQuality(tgLoQ);
     }},
    {"EnvelopeDefaults", {"--envelope"}, [](TToneGen&) {}, true},
    {"EnvelopeClampedLikeTheComponent",
     {"--envelope", "--waveform", "square", "--attack", "150", "--hold=0", "--decay", "-3", "--sustain", "80",
      "--release", "25", "--stereo"},
     [](TToneGen& g) {
       g.SetWaveform(tgSquare);
       g.SetAttack(100);
       g.SetHold(0);
       g.SetDecay(0);
       g.SetSustain(80);
       g.SetRelease(25);
       g.SetStereo(true);
     },
     true},
    // The envelope settings alone leave the image plain.
    {"EnvelopeSettingsWithoutEnvelope", {"--attack", "50", "--sustain", "0"}, [](TToneGen&) {}},
    {"NotesAfterTheFrequencyWithTheirOctaveCarried",
     {"--note", "<A", "--frequency", "1000", "--note", "C#", "--duration", "20"},
     [](TToneGen& g) {
       g.SetDuration(20);
       g.SetFrequency(277);  // C# in octave 3, where <A left the octave
     }},
    {"PartialNotesAsRatiosOfTheFinalFrequency",
     {"--am-note", "2:O5A", "--partial", "2:80:square:9", "--am-note", "2:E", "--note", "N36", "--duration", "20"},
     [](TToneGen& g) {
       g.SetDuration(20);
       g.SetAMParameter(tgAMLevel3, 80, static_cast<float>(1319.0 / 220.0), tgSquare);
       g.SetFrequency(220);
     }},
    {"PartialNoteInHz",
     {"--hz", "--am-note=0:o3c", "--partial", "1:40:sine:100", "--duration", "20"},
     [](TToneGen& g) {
       g.SetDuration(20);
       g.SetAMUseMultiplier(false);
       g.SetAMParameter(tgAMLevel1, 0, 262.0f, tgSine);
       g.SetAMParameter(tgAMLevel2, 40, 100.0f, tgSine);
     }},
};

class RenderCaseTest : public RenderTest, public ::testing::WithParamInterface<RenderCase> {};

TEST_P(RenderCaseTest, WritesTheComponentsImage) {
  std::vector<std::string> args{"render", "-o", target};
  args.insert(args.end(), GetParam().options.begin(), GetParam().options.end());
  const Result r = Run(args);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const std::string expected = ImageOf(GetParam().configure, GetParam().envelope);
  ASSERT_FALSE(expected.empty());
  const std::string written = ReadText(target);
  EXPECT_EQ(written.size(), expected.size());
  EXPECT_TRUE(written == expected) << "the file differs from the in-process image";
}

INSTANTIATE_TEST_SUITE_P(Options, RenderCaseTest, ::testing::ValuesIn(kRenderCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RenderTest, BadUsageSaysSoInOneLineAndTouchesNoFile) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"play", "-o", "OUT"},
      {"render"},
      {"render", "-o"},
      {"render", "-o", "OUT", "--colour", "red"},
      {"render", "-o", "OUT", "stray"},
      {"render", "-o", "OUT", "--frequency", "abc"},
      {"render", "-o", "OUT", "--frequency", "440.5"},
      {"render", "-o", "OUT", "--duration"},
      {"render", "-o", "OUT", "--waveform", "pulse"},
      {"render", "-o", "OUT", "--waveform", "256"},
      {"render", "-o", "OUT", "--bits", "12"},
      {"render", "-o", "OUT", "--rate", "48000"},
      {"render", "-o", "OUT", "--stereo=yes"},
      {"render", "-o", "OUT", "--partial", "8:10:sine:1"},
      {"render", "-o", "OUT", "--partial", "0:40000:sine:1"},
      {"render", "-o", "OUT", "--partial", "0:10:sine"},
      {"render", "-o", "OUT", "--partial", "0:10:sine:1:2"},
      {"render", "-o", "OUT", "--partial", "0:10:sine:fast"},
      {"render", "-o", "OUT", "--partial", "0:10:wobble:1"},
      {"render", "-o", "OUT", "--envelope=yes"},
      {"render", "-o", "OUT", "--attack", "ten"},
      {"render", "-o", "OUT", "--sustain", "50.5"},
      {"render", "-o", "OUT", "--release"},
      {"render", "-o", "OUT", "--note", "D#5"},
      {"render", "-o", "OUT", "--note", ""},
      {"render", "-o", "OUT", "--note", "A", "--note", "O9E"},
      {"render", "-o", "OUT", "--note", "A\nB"},
      {"render", "-o", "OUT", "--note", std::string(100000, 'A')},
      {"render", "-o", "OUT", "--note", "\xC3\x81"},
      {"render", "-o", "OUT", "--note"},
      {"render", "-o", "OUT", "--am-note", "0:H"},
      {"render", "-o", "OUT", "--am-note", "8:A"},
      {"render", "-o", "OUT", "--am-note", "A"},
      {"render", "-o", "OUT", "--am-note", ":A"},
  };
  const fs::path existing = dir / "existing.wav";
  for (const bool exists : {false, true}) {
    for (std::vector<std::string> args : cases) {
      std::string shown;
      for (std::string& a : args) {
        if (a == "OUT") a = existing.string();
        shown += a + " ";
      }
      SCOPED_TRACE(shown);
      if (exists) std::ofstream(existing) << "keep me";
      const Result r = Run(args);
      EXPECT_EQ(r.status, 2);
      EXPECT_EQ(r.out, "");
      EXPECT_TRUE(r.err.starts_with("tonegen: ")) << r.err;
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
      EXPECT_EQ(fs::exists(existing), exists);
      if (exists) {
        EXPECT_EQ(ReadText(existing), "keep me");
      }
    }
  }
}

TEST_F(RenderTest, UnwritableFileFailsWithStatusOne) {
  const Result r = Run({"render", "-o", (dir / "missing" / "out.wav").string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.err.starts_with("tonegen: cannot write")) << r.err;
}

TEST_F(RenderTest, HelpAndVersionGoToStandardOutput) {
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--help"}, {"render", "--help"}, {"render", "-o", target, "-h"}}) {
    const Result r = Run(args);
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("usage: tonegen render -o FILE"), std::string::npos);
    EXPECT_NE(r.out.find("--partial ROW:AMP:WAVE:FREQ"), std::string::npos);
    EXPECT_EQ(r.err, "");
  }
  EXPECT_FALSE(fs::exists(target));
  const Result v = Run({"--version"});
  EXPECT_EQ(v.status, 0);
  EXPECT_TRUE(v.out.starts_with("tonegen ")) << v.out;
}

}  // namespace
