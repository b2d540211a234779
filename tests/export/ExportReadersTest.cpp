// Every export format at every shape the tool makes, decoded by another
// project's decoder (flac, oggdec, opusdec, mpg123), compared step by step
// with the WAV export of the same command: the length to the sample, the
// frequency, the level (the lossy formats' headroom taken off), stereo's
// two channels alike, nothing at full scale (a 16-bit decode clipped), and
// the same bytes from the same command run twice. And a stream's header
// reaches sox and ffmpeg through a pipe with the first samples.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "tests/cli/Readers.h"
#include "tests/cli/ToolProcess.h"
#include "tests/export/Decoders.h"

namespace {

namespace fs = std::filesystem;
using decoders::Decoded;
using decoders::Format;

// The steps: the programme's highest, a middle and its lowest frequency,
// 3.702 s each (-m 0.0617), ending in the fade inside a loop: 9918 Hz a
// whole loop and 0.702 s of the next; the two with a decimal sound it, in
// the first 3.702 s of their longer images (ExportFractionTest.cpp loops
// such images whole).
constexpr const char* kProgramme = "title: Esti műsor – hosszú\n9918\n1394.7\n152.2\n";
constexpr double kFrequencies[] = {9918, 1394.7, 152.2};
constexpr int kSteps = 3;
constexpr int64_t kStepMilliseconds = 3702;
constexpr const char* kMinutes = "0.0617";

// Rises through zero per second of channel 0 in frames [from, to), each
// from below minus half the RMS to above plus half: a codec's noise near a
// high tone's zero crossings (Opus's at 9918 Hz) adds no rises.
double Frequency(const Decoded& d, size_t from, size_t to) {
  double sum = 0;
  for (size_t i = from; i < to; ++i) sum += double(d.At(i)) * d.At(i);
  const double threshold = 0.5 * std::sqrt(sum / double(to - from));
  int rises = 0;
  size_t first = 0, last = 0;
  bool below = false;
  for (size_t i = from; i < to; ++i) {
    if (d.At(i) < -threshold) below = true;
    if (!below || d.At(i) <= threshold) continue;
    below = false;
    if (rises++ == 0) first = i;
    last = i;
  }
  return rises < 2 ? 0 : (rises - 1) * double(d.rate) / double(last - first);
}

// The root mean square of `channel` in [from, to), in dB of full scale;
// channel -1: of the difference between the two.
double Level(const Decoded& d, size_t from, size_t to, int channel) {
  double sum = 0;
  for (size_t i = from; i < to; ++i) {
    const double v = channel < 0 ? d.At(i, 0) - d.At(i, 1) : d.At(i, channel);
    sum += v * v;
  }
  return 10 * std::log10(std::max(sum / double(to - from), 1e-9) / (32768.0 * 32768.0));
}

size_t AtFullScale(const Decoded& d) {
  return static_cast<size_t>(std::count_if(d.samples.begin(), d.samples.end(),
                                           [](int16_t s) { return s == 32767 || s == -32768; }));
}

using Row = std::tuple<Format, int, int, int, const char*>;  // format, rate, bits, channels, waveform

class ExportReadersTest : public testing::TestWithParam<Row> {
 protected:
  void SetUp() override {
    dir = tooltest::MakeScratchFolder();
    ASSERT_FALSE(dir.empty());
    tooltest::WriteText(dir / "p.txt", kProgramme);
  }
  void TearDown() override { fs::remove_all(dir); }

  tooltest::Result Export(const std::string& name) {
    const auto& [format, rate, bits, channels, waveform] = GetParam();
    return tooltest::Run(dir, {"programme", "--programme", (dir / "p.txt").string(), "-m", kMinutes, "-r",
                               std::to_string(rate), "-b", std::to_string(bits), "-c", std::to_string(channels), "-w",
                               waveform, "--export", (dir / name).string()});
  }
  fs::path dir;
};

TEST_P(ExportReadersTest, DecodesToTheWavExportsStepsTwiceTheSameBytes) {
  const auto& [format, rate, bits, channels, waveform] = GetParam();
  if (const std::string missing = readers::Missing({format.decoder}); !missing.empty())
    GTEST_SKIP() << "not installed: " << missing << " (scripts/packages.txt)";
  const std::string a = std::string("a") + format.extension, b = std::string("b") + format.extension;
  for (const std::string& name : {std::string("ref.wav"), a, b}) ASSERT_EQ(Export(name).status, 0) << name;
  EXPECT_TRUE(tooltest::ReadText(dir / a) == tooltest::ReadText(dir / b)) << "two runs, two files";
  const tooltest::Result decoded = readers::Shell(dir, decoders::Command(format, a, "decoded.wav"));
  ASSERT_EQ(decoded.status, 0) << decoded.out << decoded.err;
  const Decoded wav = decoders::ReadWav(dir / "ref.wav"), d = decoders::ReadWav(dir / "decoded.wav");
  const int written = decoders::WrittenRate(format, rate);
  ASSERT_EQ(d.rate, written);
  ASSERT_EQ(d.channels, channels);
  const auto end = [](int k, int at) { return static_cast<size_t>((k * kStepMilliseconds * at + 500) / 1000); };
  ASSERT_EQ(wav.Frames(), end(kSteps, rate));
  ASSERT_EQ(d.Frames(), end(kSteps, written)) << "the length to the sample";
  if (format.gainDb == 0) {
    EXPECT_TRUE(d.samples == wav.samples) << "FLAC decodes to the WAV export's samples";
    return;
  }
  EXPECT_EQ(AtFullScale(d), 0u) << "samples a 16-bit decode clipped";
  const bool square = std::string(waveform) == "square";
  for (int k = 0; k < kSteps; ++k) {
    SCOPED_TRACE("step " + std::to_string(k + 1));
    // The step's middle, away from the joints.
    const auto inner = [&](int at) { return std::pair(end(k, at) + at / 10, end(k + 1, at) - at / 10); };
    const auto [wf, wt] = inner(rate);
    const auto [df, dt] = inner(written);
    // Within 0.05 % (and half a hertz): a wrong rate anywhere is 8 % off;
    // a square of 9918 Hz at 44100 Hz is mostly its aliases, which a codec
    // keeps in its own way.
    EXPECT_NEAR(Frequency(d, df, dt), Frequency(wav, wf, wt), 0.5 + kFrequencies[k] * 5e-4) << kFrequencies[k] << " Hz";
    // A square's highest partials are past the codec's band: a few dB go.
    EXPECT_NEAR(Level(d, df, dt, 0), Level(wav, wf, wt, 0) + format.gainDb, square ? 3.0 : 1.0);
    if (channels == 2) {
      EXPECT_LT(Level(d, df, dt, -1), Level(d, df, dt, 0) - 30) << "the two channels differ";
    }
  }
}

std::string RowName(const testing::TestParamInfo<Row>& info) {
  const auto& [format, rate, bits, channels, waveform] = info.param;
  return std::string(format.extension + 1) + "_" + std::to_string(rate) + "_" + std::to_string(bits) + "bit_" +
         (channels == 2 ? "stereo_" : "mono_") + waveform;
}

INSTANTIATE_TEST_SUITE_P(Table, ExportReadersTest,
                         testing::Combine(testing::ValuesIn(decoders::kEncoded), testing::Values(96000, 44100),
                                          testing::Values(16, 8), testing::Values(1, 2),
                                          testing::Values("sine", "square")),
                         RowName);

// The WAV export to standard output, read from a pipe by sox (which wants
// the header in its first read, many times over: a split header showed in
// most runs) and by ffmpeg; and each format through a FIFO to ffmpeg.
TEST(ExportPipeTest, SoxAndFfmpegReadTheExportFromAPipe) {
  if (const std::string missing = readers::Missing({"sox", "ffmpeg"}); !missing.empty())
    GTEST_SKIP() << "not installed: " << missing << " (scripts/packages.txt)";
  const fs::path dir = tooltest::MakeScratchFolder();
  ASSERT_FALSE(dir.empty());
  const std::string tool = "TONEGEN programme -m 0.02 --from 19";
  for (int run = 0; run < 10; ++run) {
    const tooltest::Result sox = readers::Shell(dir, tool + " --export - | sox - -n stat 2>&1");
    EXPECT_EQ(sox.status, 0) << sox.out;
    EXPECT_NE(sox.out.find("Length (seconds):      2.400000"), std::string::npos) << sox.out;
  }
  const tooltest::Result ffmpeg =
      readers::Shell(dir, tool + " --export - | ffmpeg -nostdin -v warning -i - -f null - 2>&1 | grep -v 'Guessed Channel'");
  EXPECT_EQ(ffmpeg.out, "");
  for (const char* name : {"f.wav", "f.flac", "f.ogg", "f.opus", "f.mp3"}) {
    const tooltest::Result fifo =
        readers::Shell(dir, std::string("mkfifo ") + name + " && { " + tool + " --export " + name +
                                " 2>/dev/null & } && ffmpeg -nostdin -v error -i " + name +
                                " -f s16le - | wc -c; wait; rm " + name);
    EXPECT_EQ(fifo.status, 0) << name;
    const long bytes = std::atol(fifo.out.c_str());
    EXPECT_GE(bytes, 24 * 4410 * 2) << name << ": " << fifo.out << fifo.err;  // 2.4 s at 44100 Hz or more
  }
  fs::remove_all(dir);
}

}  // namespace
