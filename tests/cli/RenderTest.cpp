// tonegen render, run as a process: the file it writes is a WAV file of the
// component's image for the same settings (with --image, the image itself),
// every reader takes it (its refusals are in RefusalTest.cpp).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "platform/testing/Confinement.h"
#include "tests/cli/Readers.h"
#include "tests/cli/ToolProcess.h"
#include "tonegen/ToneGen.h"
#include "tonegen/ToneSettings.h"

namespace {

namespace fs = std::filesystem;

using tooltest::ReadText;
using tooltest::Result;

// Compares the tool's output with an image made in this process by the same component, so no
// reference WAV files are kept. The table of render cases pairs options with the settings they
// should amount to; ImageOf turns those settings into the expected bytes. The other tests cover
// what happens around the image: refused arguments end with status 2 and leave files alone, failed
// writes end with status 1 and the system's reason, and help goes to standard output. Every test
// works in a fresh folder that TearDown deletes.
class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the folder's real name over the six X's, so it needs a string it may change.
    std::string pattern = (fs::temp_directory_path() / "tonegen-cli-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    // Set only once the folder exists. If mkdtemp fails, dir stays empty and TearDown removes
    // nothing.
    dir = pattern;
    target = (dir / "out.wav").string();
  }
  void TearDown() override { fs::remove_all(dir); }

  // Runs tonegen with the arguments; stdout and stderr go to files.
  Result Run(const std::vector<std::string>& args) { return tooltest::Run(dir, args); }

  fs::path dir;
  // Only a path: nothing creates the file here, so a test can tell whether the tool did.
  std::string target;
};

// Returns a copy of the image, since the buffer is the component's and g ends with this function.
// The length is passed along because the image holds zero bytes. An empty string means that
// preparing failed, which callers must check where the settings come from a table.
std::string ImageOf(const ToneSettings& settings, bool envelope) {
  TToneGen g(nullptr);
  Apply(settings, g);
  if (!(envelope ? g.PrepareADSR() : g.Prepare())) return {};
  return {reinterpret_cast<const char*>(g.GetDataBuffer()), static_cast<size_t>(g.DataBufferSize())};
}

// The WAV file of an image as render writes it by default: the header's
// sizes made exact, the samples in whole frames (an 8-bit mono file one
// frame more, to an even length), the spare bytes left out.
std::string WavOf(const std::string& image) {
  const auto at = [&image](size_t i, int bytes) {
    uint32_t v = 0;
    for (int k = bytes - 1; k >= 0; --k) v = v << 8 | static_cast<uint8_t>(image[i + static_cast<size_t>(k)]);
    return v;
  };
  const uint32_t block = at(32, 2), data = at(40, 4);
  uint32_t bytes = (data + block - 1) / block * block;
  bytes += bytes & 1;
  std::string wav = image.substr(0, 44 + bytes);
  for (int k = 0; k < 4; ++k) {
    wav[4 + static_cast<size_t>(k)] = static_cast<char>((bytes + 36) >> (8 * k));
    wav[40 + static_cast<size_t>(k)] = static_cast<char>(bytes >> (8 * k));
  }
  return wav;
}

// The settings with some partial rows changed (row, then the row's values).
ToneSettings WithRows(ToneSettings s, std::initializer_list<std::pair<int, ToneSettings::Partial>> rows) {
  // Rows not named keep what s had, and s is a copy, so the caller's settings do not change. The
  // row is used as an index without a check here.
  for (const auto& [row, partial] : rows) s.partials[static_cast<size_t>(row)] = partial;
  return s;
}

// The options and the settings are written independently of each other; the test holds only if the
// tool's parsing turns the first into the second.
struct RenderCase {
  const char* name;
  std::vector<std::string> options;
  ToneSettings settings;  // the same settings, in process
  bool envelope = false;  // the image is PrepareADSR's
};

// GoogleTest finds this by its name and prints the case's name in place of the struct's raw bytes.
void PrintTo(const RenderCase& c, std::ostream* os) { *os << c.name; }

// The note cases depend on the order of options. The later --note replaces --frequency 1000, and
// C# gives 277. For row 2, O5A sets octave 5, --partial then sets amplitude 80 and frequency 9,
// and the E after it replaces only the frequency, with 1319 Hz. That is stored as a ratio to the
// final tone, 1319 / 220, although N36 comes later on the command line. With --hz the note's 262
// Hz are stored as they are.
const RenderCase kRenderCases[] = {
    {"Defaults", {}, {}},
    {"ProgrammeSquare",
     {"--frequency", "9918", "--duration", "3000", "--waveform", "square"},
     {.frequency = 9918, .duration = 3000, .waveform = tgSquare}},
    {"EightBitLowRateStereoByOrdinal",
     {"--waveform=3", "--bits", "8", "--rate", "44100", "--stereo", "--frequency=1000"},
     {.frequency = 1000, .waveform = tgSawtooth, .resolution = tg8Bit, .quality = tgLoQ, .stereo = true}},
    {"RangeEdges", {"--frequency", "20000", "--duration", "10"}, {.frequency = 20000, .duration = 10}},
    {"PartialsAtTheirLimits",
     {"--partial", "0:30:sine:0.5", "--partial", "2:100:square:2", "--partial", "3:0:4:20000"},
     WithRows({}, {{0, {30, 0.5f, tgSine}}, {2, {100, 2.0f, tgSquare}}, {3, {0, 20000.0f, tgNoise}}})},
    {"PartialInHz",
     {"--hz", "--partial", "1:50:triangle:330.75", "--rate", "44100"},
     WithRows({.quality = tgLoQ, .useMultiplier = false}, {{1, {50, 330.75f, tgTriangle}}})},
    {"EnvelopeDefaults", {"--envelope"}, {}, true},
    {"EnvelopeSettings",
     {"--envelope", "--waveform", "square", "--attack", "100", "--hold=0", "--decay", "0", "--sustain", "80",
      "--release", "25", "--stereo"},
     {.waveform = tgSquare, .stereo = true, .attack = 100, .hold = 0, .decay = 0, .sustain = 80, .release = 25},
     true},
    {"NotesAfterTheFrequencyWithTheirOctaveCarried",
     {"--note", "<A", "--frequency", "1000", "--note", "C#", "--duration", "20"},
     {.frequency = 277, .duration = 20}},  // C# in octave 3, where <A left the octave
    {"PartialNotesAsRatiosOfTheFinalFrequency",
     {"--am-note", "2:O5A", "--partial", "2:80:square:9", "--am-note", "2:E", "--note", "N36", "--duration", "20"},
     WithRows({.frequency = 220, .duration = 20}, {{2, {80, static_cast<float>(1319.0 / 220.0), tgSquare}}})},
    {"PartialNoteInHz",
     {"--hz", "--am-note=0:o3c", "--partial", "1:40:sine:100", "--duration", "20"},
     WithRows({.duration = 20, .useMultiplier = false}, {{0, {0, 262.0f, tgSine}}, {1, {40, 100.0f, tgSine}}})},
};

class RenderCaseTest : public RenderTest, public ::testing::WithParamInterface<RenderCase> {};

TEST_P(RenderCaseTest, WritesTheComponentsImageAsAWavFileOrAsItIs) {
  const std::string image = ImageOf(GetParam().settings, GetParam().envelope);
  ASSERT_FALSE(image.empty());
  for (const bool asImage : {false, true}) {
    std::vector<std::string> args{"render", "-o", target};
    if (asImage) args.push_back("--image");
    args.insert(args.end(), GetParam().options.begin(), GetParam().options.end());
    const Result r = Run(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::string expected = asImage ? image : WavOf(image);
    const std::string written = ReadText(target);
    EXPECT_EQ(written.size(), expected.size()) << (asImage ? "--image" : "WAV");
    EXPECT_TRUE(written == expected) << (asImage ? "--image" : "WAV") << ": the file differs from the image";
  }
}

INSTANTIATE_TEST_SUITE_P(Options, RenderCaseTest, ::testing::ValuesIn(kRenderCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RenderTest, StandardOutputTakesTheFile) {
  const std::string image = ImageOf({.waveform = tgSquare}, false);
  for (const char* name : {"-", "/dev/stdout"}) {
    const Result r = Run({"render", "-o", name, "--waveform", "square"});
    EXPECT_EQ(r.status, 0) << name << ": " << r.err;
    EXPECT_TRUE(r.out == WavOf(image)) << name << ": " << r.out.size() << " bytes";
    const Result raw = Run({"render", "-o", name, "--waveform", "square", "--image"});
    EXPECT_TRUE(raw.out == image) << name << " --image: " << raw.out.size() << " bytes";
  }
  EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(dir), fs::directory_iterator()).size(), 0u)
      << "no file named - or anything else";
}

// The awkward sizes: 8-bit mono with an odd count of bytes, 16-bit at
// 44100 Hz where the duration's bytes end inside a frame, 8-bit and 16-bit
// stereo. Each reader takes the file without a word (ffmpeg's note that it
// guessed the channel layout, which it says of every plain PCM file, aside)
// and reads every frame; the image itself (--image) is what they stumble on.
TEST_F(RenderTest, EveryReaderTakesTheWavFileAtAwkwardSizes) {
  if (const std::string missing = readers::Missing({"sndfile-info", "ffmpeg", "mediainfo", "python3"});
      !missing.empty())
    GTEST_SKIP() << "not installed: " << missing << " (scripts/packages.txt)";
  const std::string readAll =
      "python3 -W error -c \"import sys, wave\n"
      "w = wave.open(sys.argv[1])\n"
      "n = w.getnframes()\n"
      "assert len(w.readframes(n + 1)) == n * w.getsampwidth() * w.getnchannels(), 'a partial frame'\n"
      "print(n)\" out.wav";
  for (const char* bits : {"8", "16"})
    for (const char* channels : {"1", "2"})
      for (const char* rate : {"44100", "96000"})
        for (const char* duration : {"15", "10", "333", "1001"}) {
          SCOPED_TRACE(std::string(bits) + " bits, " + channels + " channels, " + rate + " Hz, " + duration + " ms");
          ASSERT_EQ(Run({"render", "-o", target, "-b", bits, "-c", channels, "-r", rate, "-d", duration}).status, 0);
          const tooltest::Result info = readers::Shell(dir, "sndfile-info out.wav | grep -E '\\*\\*\\*|should|rror'");
          EXPECT_EQ(info.out, "") << "sndfile-info";
          const tooltest::Result ffmpeg =
              readers::Shell(dir, "ffmpeg -nostdin -v warning -i out.wav -f null - 2>&1 | grep -v 'Guessed Channel'");
          EXPECT_EQ(ffmpeg.out, "") << "ffmpeg";
          const tooltest::Result mediainfo = readers::Shell(dir, "mediainfo -f out.wav | grep -i -E 'truncated|error'");
          EXPECT_EQ(mediainfo.out, "") << "mediainfo";
          const tooltest::Result wave = readers::Shell(dir, readAll);
          EXPECT_EQ(wave.status, 0) << wave.err;
          // Whole frames: the duration's, rounded up to the frame.
          const long frames = std::atol(wave.out.c_str()), bytesPerFrame = std::atol(bits) / 8 * std::atol(channels);
          const long samples = std::atol(rate) * std::atol(duration) / 1000 * std::atol(channels) * (std::atol(bits) / 8);
          EXPECT_GE(frames * bytesPerFrame, samples - bytesPerFrame + 1) << wave.out;
          EXPECT_LE(frames * bytesPerFrame, samples + 2 * bytesPerFrame) << wave.out;
        }
  ASSERT_EQ(Run({"render", "-o", target, "-b", "8", "-d", "15", "--image"}).status, 0);
  EXPECT_NE(readers::Shell(dir, "mediainfo -f out.wav | grep -i truncated").out, "") << "the image is not a whole WAV file";
}

// Standard output that takes nothing, for every command that writes there:
// a full device gives status 1 and the system's reason; a reader gone ends
// the tool quietly by SIGPIPE, as it ends a filter, even when the tool was
// started with SIGPIPE ignored.
TEST_F(RenderTest, StandardOutputThatFailsSaysWhy) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  close(ends[0]);  // nobody reads
  const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
  const struct {
    int fd;
    int status;
    std::string err;
  } cases[] = {{ends[1], 128 + SIGPIPE, ""},
               {full, 1, "tonegen: cannot write to standard output: No space left on device\n"}};
  const std::vector<std::vector<std::string>> commands = {{"render", "-o", "-", "--duration", "3000"},
                                                          {"store", "--frequency", "1234"},
                                                          {"programme", "--list"},
                                                          {"programme", "--print-builtin"}};
  struct sigaction saved {};
  sigaction(SIGPIPE, nullptr, &saved);
  for (const bool ignored : {false, true}) {
    std::signal(SIGPIPE, ignored ? SIG_IGN : SIG_DFL);  // inherited by the tool
    for (const auto& c : cases) {
      if (c.fd < 0) continue;
      for (const auto& command : commands) {
        const Result r = tooltest::Run(dir, command, TONEGEN_PATH, c.fd);
        EXPECT_EQ(r.status, c.status) << command[0] << " " << command[1] << ", SIGPIPE ignored: " << ignored;
        EXPECT_EQ(r.err, c.err) << command[0] << " " << command[1];
      }
    }
  }
  sigaction(SIGPIPE, &saved, nullptr);
  close(ends[1]);
  if (full >= 0) close(full);
}

// A file-size limit below the image: said as the write's failure, not died
// of (SIGXFSZ), and nothing left.
TEST_F(RenderTest, AFileSizeLimitIsAFailedWrite) {
  confinement::Conditions limited;
  limited.fileSizeLimit = 10 * 1024;
  for (const bool existing : {false, true}) {
    if (existing) tooltest::WriteText(target, "the old file");
    const confinement::Started tool =
        confinement::Start(TONEGEN_PATH, {"render", "-o", target, "--duration", "30000"}, limited);
    ASSERT_GE(tool.pid, 0);
    const std::string err = confinement::ReadAll(tool.errorOutput);
    int status = 0;
    waitpid(tool.pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_EQ(err, "tonegen: cannot write '" + target + "': File too large\n");
    EXPECT_EQ(existing ? ReadText(target) : std::string(), existing ? "the old file" : "");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), existing ? 1 : 0);
  }
}

TEST_F(RenderTest, UnwritableFileFailsWithTheSystemsReason) {
  // The folder is missing as well as the file, and the tool is expected to report that and not
  // create it. A failed write gives status 1, unlike the 2 for bad usage.
  const std::string missing = (dir / "missing" / "out.wav").string();
  Result r = Run({"render", "-o", missing});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "tonegen: cannot write '" + missing + "': No such file or directory\n");

  // A folder the user may not write: as root, the tool runs as nobody.
  const fs::path locked = dir / "locked";
  fs::create_directory(locked);
  // mkdtemp lets only the owner into dir. The tool run as another user must be able to pass
  // through it, or the refusal would come from dir and not from the locked folder.
  fs::permissions(dir, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  const std::string out = (locked / "out.wav").string();
  // Permission bits do not stop root from writing, so taking away the write bit would prove
  // nothing there.
  if (geteuid() == 0) {
    fs::permissions(locked, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    // Here the program started is setpriv, which drops user, group and the extra groups and then
    // runs the tool with the remaining arguments.
    r = tooltest::Run(dir, {"--reuid=65534", "--regid=65534", "--clear-groups", TONEGEN_PATH, "render", "-o", out},
                      "/usr/bin/setpriv");
  } else {
    // Write permission is gone, but the owner can still list the folder, which is_empty needs
    // below.
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    r = Run({"render", "-o", out});
  }
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "tonegen: cannot write '" + out + "': Permission denied\n");
  // Nothing may be left behind, neither an empty output file nor a temporary one.
  EXPECT_TRUE(fs::is_empty(locked));
  // Without write permission TearDown could not delete a file left in here by a failed run.
  fs::permissions(locked, fs::perms::owner_all);
}

TEST_F(RenderTest, HelpAndVersionGoToStandardOutput) {
  // The third command line is a complete render with -h at its end. Help must win, and the check
  // after the loop makes sure that nothing was rendered.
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
  // Only the start is compared, so a new version number does not break the test.
  EXPECT_TRUE(v.out.starts_with("tonegen ")) << v.out;
}

}  // namespace
