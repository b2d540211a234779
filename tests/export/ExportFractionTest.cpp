// A programme file's fractional frequencies in every export format, at
// every rate, width and channel count: decoded by another project's reader,
// each step sounds its frequency within 0.01 Hz, the file is the steps'
// length to the sample, and where a step's image repeats the sound goes on
// in phase, with no click: a fractional step's image is longer than three
// seconds, as long as whole cycles of its frequency need (880.5 Hz: 4 s,
// 3522 cycles; 152.2 Hz: 5 s, 761 cycles), so each loop ends where a cycle
// does, as a whole-hertz step's three seconds do.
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

// Two fractional steps of two whole loops and a part of a third (ending in
// the fade), then a whole-hertz step of one three-second loop.
constexpr const char* kProgramme =
    "title: fractions\n"
    "880.5  0.15\n"   // 9 s: loops of 4 s
    "152.2  0.18\n"   // 10.8 s: loops of 5 s
    "1000   0.05\n";  // 3 s: one loop
struct Step {
  double hertz, seconds, imageSeconds;
};
constexpr Step kSteps[] = {{880.5, 9, 4}, {152.2, 10.8, 5}, {1000, 3, 3}};

// The times of channel 0's rises through zero in frames [from, to), in
// frames, between the two samples around each: a rise counts from below
// minus a quarter of the peak to above plus a quarter, so that a codec's
// noise near a crossing adds none.
std::vector<double> Rises(const Decoded& d, size_t from, size_t to) {
  int peak = 0;
  for (size_t i = from; i < to; ++i) peak = std::max(peak, std::abs(int(d.At(i))));
  const double threshold = peak / 4.0;
  std::vector<double> rises;
  bool below = false;
  for (size_t i = from + 1; i < to; ++i) {
    if (d.At(i) < -threshold) below = true;
    if (!below || d.At(i - 1) >= 0 || d.At(i) < 0) continue;
    below = false;
    const double a = d.At(i - 1), b = d.At(i);
    rises.push_back(double(i - 1) + a / (a - b));
  }
  return rises;
}

// The rises' times against their count, fitted by least squares: the
// period (so the frequency, over the whole span), and how far each rise
// lies from the fitted line, in frames.
struct Fit {
  double hertz = 0;
  std::vector<double> off;  // each rise's distance from the line
};

Fit FitRises(const std::vector<double>& rises, int rate) {
  const auto n = static_cast<double>(rises.size());
  double sumK = 0, sumT = 0, sumKK = 0, sumKT = 0;
  for (size_t k = 0; k < rises.size(); ++k) {
    sumK += double(k);
    sumT += rises[k];
    sumKK += double(k) * double(k);
    sumKT += double(k) * rises[k];
  }
  const double period = (n * sumKT - sumK * sumT) / (n * sumKK - sumK * sumK);
  const double offset = (sumT - period * sumK) / n;
  Fit fit;
  fit.hertz = rate / period;
  for (size_t k = 0; k < rises.size(); ++k) fit.off.push_back(rises[k] - (offset + period * double(k)));
  return fit;
}

// How far the wave's phase jumps at frame `at`, in cycles: the mean
// distance from the line of the rises in the `span` frames after it less
// that of the rises in the span before. A loop that does not end on a whole
// cycle moves every rise after its joint by the cycle's part it leaves.
double PhaseStep(const std::vector<double>& rises, const Fit& fit, double at, double span, double period) {
  double before = 0, after = 0;
  int nBefore = 0, nAfter = 0;
  for (size_t k = 0; k < rises.size(); ++k) {
    if (rises[k] >= at - span && rises[k] < at) before += fit.off[k], ++nBefore;
    if (rises[k] >= at && rises[k] < at + span) after += fit.off[k], ++nAfter;
  }
  if (nBefore == 0 || nAfter == 0) return 1;  // no rises: no wave
  return (after / nAfter - before / nBefore) / period;
}

// The largest second difference of channel 0 in [from, to): a click (a
// jump in the wave or its slope) shows in it far above a tone's own.
int Roughness(const Decoded& d, size_t from, size_t to) {
  int largest = 0;
  for (size_t i = from + 1; i + 1 < to; ++i)
    largest = std::max(largest, std::abs(int(d.At(i + 1)) - 2 * int(d.At(i)) + int(d.At(i - 1))));
  return largest;
}

const Format kFormats[] = {decoders::kWav, decoders::kEncoded[0], decoders::kEncoded[1], decoders::kEncoded[2],
                           decoders::kEncoded[3]};

using Row = std::tuple<Format, int, int, int>;  // format, rate, bits, channels

class ExportFractionTest : public testing::TestWithParam<Row> {
 protected:
  void SetUp() override {
    dir = tooltest::MakeScratchFolder();
    ASSERT_FALSE(dir.empty());
    tooltest::WriteText(dir / "p.orvanta", kProgramme);
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

TEST_P(ExportFractionTest, EachStepSoundsItsFrequencyAndLoopsInPhase) {
  const auto& [format, rate, bits, channels] = GetParam();
  if (const std::string missing = readers::Missing({format.decoder}); !missing.empty())
    GTEST_SKIP() << "not installed: " << missing << " (scripts/packages.txt)";
  const std::string file = std::string("p") + format.extension;
  const tooltest::Result r =
      tooltest::Run(dir, {"programme", "--programme", (dir / "p.orvanta").string(), "-w", "sine", "-r",
                          std::to_string(rate), "-b", std::to_string(bits), "-c", std::to_string(channels),
                          "--export", (dir / file).string()});
  ASSERT_EQ(r.status, 0) << r.err;
  const tooltest::Result decoded = readers::Shell(dir, decoders::Command(format, file, "decoded.wav"));
  ASSERT_EQ(decoded.status, 0) << decoded.out << decoded.err;
  const Decoded d = decoders::ReadWav(dir / "decoded.wav");
  const int written = decoders::WrittenRate(format, rate);
  ASSERT_EQ(d.rate, written);
  ASSERT_EQ(d.channels, channels);
  const auto frames = [written](double seconds) { return static_cast<size_t>(std::lround(seconds * written)); };
  double end = 0;
  for (const Step& step : kSteps) end += step.seconds;
  ASSERT_EQ(d.Frames(), frames(end)) << "the length to the sample";
  double start = 0;
  for (const Step& step : kSteps) {
    SCOPED_TRACE(std::to_string(step.hertz) + " Hz");
    // Over the whole step but the edges, across every joint of its loops.
    const size_t from = frames(start + 0.05), to = frames(start + step.seconds - 0.05);
    const std::vector<double> rises = Rises(d, from, to);
    const Fit fit = FitRises(rises, written);
    EXPECT_NEAR(fit.hertz, step.hertz, 0.01);
    // The joints of the loops: in phase (within 0.005 of a cycle, 1.8
    // degrees; a codec's noise moves single rises by more, but not the
    // mean of a tenth of a second's), and no rougher than the step's first
    // loop. An image's last frame is the first of a next cycle (each cycle
    // starts on a frame, from the wave's start, so the wave holds its zero
    // for a frame there, in every step's image, the whole-hertz ones'
    // too): as exact files hold it, no rougher; a lossy codec's noise
    // there is up to a sixth rougher (half allowed). A fault at the edges
    // of a resampled loop hides in a codec's noise: LoopResamplerTest
    // finds it.
    const int own = Roughness(d, frames(start + 0.05), frames(start + step.imageSeconds - 0.05));
    const int most = format.gainDb == 0 ? own : own + own / 2;
    for (double joint = step.imageSeconds; joint < step.seconds; joint += step.imageSeconds) {
      SCOPED_TRACE("the loop repeating " + std::to_string(joint) + " s into the step");
      const size_t at = frames(start + joint);
      EXPECT_NEAR(PhaseStep(rises, fit, double(at), double(frames(0.1)), written / step.hertz), 0, 0.005);
      EXPECT_LE(Roughness(d, at - frames(0.01), at + frames(0.01)), most) << "a click";
    }
    start += step.seconds;
  }
}

std::string RowName(const testing::TestParamInfo<Row>& info) {
  const auto& [format, rate, bits, channels] = info.param;
  return std::string(format.extension + 1) + "_" + std::to_string(rate) + "_" + std::to_string(bits) + "bit_" +
         (channels == 2 ? "stereo" : "mono");
}

INSTANTIATE_TEST_SUITE_P(Table, ExportFractionTest,
                         testing::Combine(testing::ValuesIn(kFormats), testing::Values(96000, 44100),
                                          testing::Values(16, 8), testing::Values(1, 2)),
                         RowName);

// A step whose image is long (880.123 Hz: 30.89 s, whose whole cycles come
// nearest its frequency), a loop and a part, at 96000 Hz: every encoder
// takes it (libvorbis, given the loop in one write, overflowed its stack),
// and it sounds its frequency.
TEST(ExportLongImageTest, EveryEncoderTakesALongLoopAndSoundsItsFrequency) {
  if (const std::string missing = readers::Missing({"sox", "flac", "oggdec", "opusdec", "mpg123"}); !missing.empty())
    GTEST_SKIP() << "not installed: " << missing << " (scripts/packages.txt)";
  const fs::path dir = tooltest::MakeScratchFolder();
  ASSERT_FALSE(dir.empty());
  tooltest::WriteText(dir / "p.orvanta", "title: long\n880.123 0.6 sine\n");  // 36 s
  for (const Format& format : kFormats) {
    SCOPED_TRACE(format.extension);
    const std::string file = std::string("p") + format.extension;
    const tooltest::Result r = tooltest::Run(
        dir, {"programme", "--programme", (dir / "p.orvanta").string(), "--export", (dir / file).string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const tooltest::Result decoded = readers::Shell(dir, decoders::Command(format, file, "decoded.wav"));
    ASSERT_EQ(decoded.status, 0) << decoded.out << decoded.err;
    const Decoded d = decoders::ReadWav(dir / "decoded.wav");
    const int written = decoders::WrittenRate(format, 96000);
    ASSERT_EQ(d.Frames(), size_t(36 * written)) << "the length to the sample";
    EXPECT_NEAR(FitRises(Rises(d, size_t(written / 20), size_t(35 * written)), written).hertz, 880.123, 0.01);
  }
  fs::remove_all(dir);
}

}  // namespace
