// tonegen programme --export: the file holds exactly the steps' lengths,
// each step's frequency, and joints without silence or a jump; FLAC decodes
// without a checksum error to the same samples as WAV; and a failed or
// stopped export leaves nothing behind.
#include <FLAC/stream_decoder.h>
#include <FLAC/stream_encoder.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sndfile.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "export/ExportFormat.h"
#include "export/ExportSink.h"
#include "export/FlacFrame.h"
#include "export/FlacSink.h"
#include "export/LoopResampler.h"
#include "export/ProgrammeExport.h"
#include "platform/Samples.h"
#include "export/WavSink.h"
#include "platform/testing/Confinement.h"
#include "tests/cli/ToolProcess.h"

namespace {

namespace fs = std::filesystem;

struct Audio {
  uint32_t rate = 0;
  int channels = 0;
  std::vector<int32_t> samples;  // interleaved, 16-bit scale
  size_t Frames() const { return channels == 0 ? 0 : samples.size() / static_cast<size_t>(channels); }
  int32_t At(size_t frame) const { return samples[frame * static_cast<size_t>(channels)]; }  // the first channel
};

// Read as floating point (a lossy decoder overshoots full scale, which a
// 16-bit read would wrap round), back on the 16-bit scale: exact for PCM.
Audio ReadWithSndfile(const fs::path& path) {
  SF_INFO info{};
  Audio audio;
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (file == nullptr) return audio;
  std::vector<float> samples(static_cast<size_t>(info.frames * info.channels));
  samples.resize(static_cast<size_t>(sf_read_float(file, samples.data(), static_cast<sf_count_t>(samples.size()))));
  sf_close(file);
  audio.rate = static_cast<uint32_t>(info.samplerate);
  audio.channels = info.channels;
  for (const float sample : samples)
    audio.samples.push_back(static_cast<int32_t>(std::clamp(std::lround(sample * 32768.0f), -32768L, 32767L)));
  return audio;
}

// Decoded by libFLAC itself, which checks every frame's checksums and the
// stream's MD5 signature.
struct FlacRead {
  Audio audio;
  int errors = 0;
  uint64_t declaredFrames = 0;
  int bits = 0;
  bool md5Set = false;  // a signature to check (all zeros: none)
};

FlacRead ReadWithLibFlac(const fs::path& path) {
  FlacRead read;
  FLAC__StreamDecoder* decoder = FLAC__stream_decoder_new();
  const auto onFrame = [](const FLAC__StreamDecoder*, const FLAC__Frame* frame, const FLAC__int32* const buffer[],
                          void* data) {
    auto* r = static_cast<FlacRead*>(data);
    for (uint32_t i = 0; i < frame->header.blocksize; ++i)
      for (uint32_t c = 0; c < frame->header.channels; ++c)
        r->audio.samples.push_back(buffer[c][i] << (16 - frame->header.bits_per_sample));
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
  };
  const auto onMetadata = [](const FLAC__StreamDecoder*, const FLAC__StreamMetadata* metadata, void* data) {
    auto* r = static_cast<FlacRead*>(data);
    if (metadata->type != FLAC__METADATA_TYPE_STREAMINFO) return;
    r->audio.rate = metadata->data.stream_info.sample_rate;
    r->audio.channels = static_cast<int>(metadata->data.stream_info.channels);
    r->declaredFrames = metadata->data.stream_info.total_samples;
    r->bits = static_cast<int>(metadata->data.stream_info.bits_per_sample);
    for (const FLAC__byte b : metadata->data.stream_info.md5sum) r->md5Set = r->md5Set || b != 0;
  };
  const auto onError = [](const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void* data) {
    ++static_cast<FlacRead*>(data)->errors;
  };
  FLAC__stream_decoder_set_md5_checking(decoder, true);
  if (FLAC__stream_decoder_init_file(decoder, path.c_str(), onFrame, onMetadata, onError, &read) ==
      FLAC__STREAM_DECODER_INIT_STATUS_OK) {
    FLAC__stream_decoder_process_until_end_of_stream(decoder);
    if (!FLAC__stream_decoder_finish(decoder)) ++read.errors;  // the MD5 signature does not match
  } else {
    ++read.errors;
  }
  FLAC__stream_decoder_delete(decoder);
  return read;
}

// Rising zero crossings per second in frames [from, to) of the first channel.
double Frequency(const Audio& audio, size_t from, size_t to) {
  int rises = 0;
  size_t first = 0, last = 0;
  for (size_t i = from + 1; i < to; ++i) {
    if (audio.At(i - 1) < 0 && audio.At(i) >= 0) {
      if (rises++ == 0) first = i;
      last = i;
    }
  }
  return rises < 2 ? 0 : (rises - 1) * double(audio.rate) / double(last - first);
}

// The largest step from one frame to the next within [from, to).
int32_t LargestStep(const Audio& audio, size_t from, size_t to) {
  int32_t largest = 0;
  for (size_t i = from + 1; i < to; ++i) largest = std::max(largest, std::abs(audio.At(i) - audio.At(i - 1)));
  return largest;
}

class ExportTest : public testing::Test {
 protected:
  void SetUp() override {
    dir = tooltest::MakeScratchFolder();
    ASSERT_FALSE(dir.empty());
  }
  void TearDown() override { fs::remove_all(dir); }
  tooltest::Result Tool(std::vector<std::string> args) { return tooltest::Run(dir, args); }
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  fs::path dir;
};

// Three seconds (one whole loop), 4.2 s (a loop and 1.2 s, which ends
// inside a cycle of 1234 Hz, in a fade) and 3 s again, as sines, so that a
// jump at a joint would show.
constexpr const char* kProgramme =
    "title: joints\n"
    "1000 0.05\n"
    "1234 0.07\n"
    "3000 0.05\n";
constexpr double kFrequencies[] = {1000, 1234, 3000};

struct Shape {
  const char* name;
  std::vector<std::string> options;
  uint32_t rate;
  int channels;
};

void PrintTo(const Shape& shape, std::ostream* out) { *out << shape.name; }

class ExportShapeTest : public ExportTest, public testing::WithParamInterface<Shape> {};

TEST_P(ExportShapeTest, HoldsEachStepForItsLengthJoinedWithoutGapOrJump) {
  tooltest::WriteText(dir / "p.txt", kProgramme);
  for (const char* name : {"p.wav", "p.flac"}) {
    std::vector<std::string> args{"programme", "--programme", (dir / "p.txt").string(), "--waveform", "sine",
                                  "--export", (dir / name).string()};
    args.insert(args.end(), GetParam().options.begin(), GetParam().options.end());
    const tooltest::Result r = Tool(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
  }
  EXPECT_EQ(Files(), (std::vector<std::string>{"p.flac", "p.txt", "p.wav"}));
  const Audio wav = ReadWithSndfile(dir / "p.wav");
  const uint32_t rate = GetParam().rate;
  ASSERT_EQ(wav.rate, rate);
  ASSERT_EQ(wav.channels, GetParam().channels);
  const size_t ends[] = {3 * rate, 72 * rate / 10, 102 * rate / 10};
  ASSERT_EQ(wav.Frames(), ends[2]);  // exactly the sum of the steps
  size_t start = 0;
  for (int step = 0; step < 3; ++step) {
    EXPECT_NEAR(Frequency(wav, start, ends[step]), kFrequencies[step], 1.0) << "step " << step + 1;
    start = ends[step];
  }
  for (size_t joint : {ends[0], ends[1]}) {
    // Not silent around the joint, and no larger step across it than the
    // next tone takes between its own samples.
    const int32_t own = LargestStep(wav, joint, joint + rate / 10);
    EXPECT_LE(std::abs(wav.At(joint) - wav.At(joint - 1)), own) << "joint at " << joint;
    int32_t loudest = 0;
    for (size_t i = joint - rate / 200; i < joint + rate / 200; ++i) loudest = std::max(loudest, std::abs(wav.At(i)));
    EXPECT_GT(loudest, own) << "silence at " << joint;
  }
  const FlacRead flac = ReadWithLibFlac(dir / "p.flac");
  EXPECT_EQ(flac.errors, 0);
  EXPECT_TRUE(flac.md5Set) << "no MD5 signature";
  EXPECT_EQ(flac.declaredFrames, ends[2]);
  EXPECT_EQ(flac.audio.rate, rate);
  EXPECT_TRUE(flac.audio.samples == wav.samples) << "FLAC and WAV differ";
}

INSTANTIATE_TEST_SUITE_P(Shapes, ExportShapeTest,
                         testing::Values(Shape{"Mono96k16", {}, 96000, 1},
                                         Shape{"Stereo44k8", {"--rate", "44100", "--stereo", "--bits", "8"}, 44100, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// What the tool says of a lossy format's headroom; nothing for WAV and FLAC.
std::string HeadroomNotice(const std::string& extension) {
  const auto says = [](const char* format, int db) {
    return std::string("tonegen: ") + format + " is written " + std::to_string(db) +
           " dB below full scale, the headroom its decoded sound needs not to clip\n";
  };
  if (extension == ".mp3") return says("MP3", 6);
  if (extension == ".ogg") return says("Ogg Vorbis", 7);
  if (extension == ".opus") return says("Opus", 10);
  return {};
}

// Every lossy format at the default settings and at 44100 Hz: each at a
// rate it carries, resampled where it must be, with a note saying so.
TEST_F(ExportTest, LossyFormatsHoldTheStepsAtEveryToneRate) {
  tooltest::WriteText(dir / "p.txt", "title: lossy\n440 0.05\n880 0.05\n");
  const struct {
    const char* name;
    const char* rate;
    uint32_t written;
    const char* note;
  } kCases[] = {
      {"p.ogg", "96000", 96000, ""},
      {"p.ogg", "44100", 44100, ""},
      {"p.mp3", "96000", 48000,
       "tonegen: MP3 carries at most 48000 Hz: the tones, made at 96000 Hz, are resampled to it\n"},
      {"p.mp3", "44100", 44100, ""},
      {"p.opus", "96000", 48000,
       "tonegen: Opus carries at most 48000 Hz: the tones, made at 96000 Hz, are resampled to it\n"},
      {"p.opus", "44100", 48000,
       "tonegen: Opus carries at most 48000 Hz: the tones, made at 44100 Hz, are resampled to it\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.rate);
    const tooltest::Result r =
        Tool({"programme", "--programme", (dir / "p.txt").string(), "-r", c.rate, "--export", (dir / c.name).string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, c.note + HeadroomNotice(fs::path(c.name).extension().string()));
    const Audio audio = ReadWithSndfile(dir / c.name);
    ASSERT_EQ(audio.rate, c.written);
    const double rate = c.written;
    EXPECT_NEAR(static_cast<double>(audio.Frames()), 6 * rate, rate * 0.05);
    EXPECT_NEAR(Frequency(audio, size_t(rate), size_t(2 * rate)), 440, 2);
    EXPECT_NEAR(Frequency(audio, size_t(4 * rate), size_t(5 * rate)), 880, 2);
  }
}

TEST_F(ExportTest, AStoppedExportLeavesNothingButTheFileItWouldReplace) {
  const fs::path target = dir / "p.wav";
  tooltest::WriteText(target, "the old file");
  std::string path = target.string();
  char* argv[] = {const_cast<char*>(TONEGEN_PATH), const_cast<char*>("programme"), const_cast<char*>("--minutes"),
                  const_cast<char*>("600"), const_cast<char*>("--export"), path.data(), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, TONEGEN_PATH, nullptr, nullptr, argv, environ), 0);
  // Stopped once it has written a megabyte (10 hours would not fit).
  for (int i = 0; i < 3000 && confinement::Written(pid) >= 0 && confinement::Written(pid) < (1 << 20); ++i)
    usleep(10000);
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_EQ(Files(), std::vector<std::string>{"p.wav"});
  EXPECT_EQ(tooltest::ReadText(target), "the old file");
}

// - is a WAV export to standard output, the same bytes as to a file; a
// reader gone ends it quietly by SIGPIPE, as it ends a filter.
TEST_F(ExportTest, StreamsWavToStandardOutputAndEndsQuietlyWhenItsReaderGoes) {
  ASSERT_EQ(Tool({"programme", "-m", "0.02", "--from", "19", "-o", (dir / "p.wav").string()}).status, 0);
  const tooltest::Result piped = Tool({"programme", "-m", "0.02", "--from", "19", "-o", "-"});
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_TRUE(piped.out == tooltest::ReadText(dir / "p.wav")) << piped.out.size() << " bytes";
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  close(ends[0]);  // nobody reads
  const tooltest::Result gone = tooltest::Run(dir, {"programme", "-m", "0.02", "-o", "-"}, TONEGEN_PATH, ends[1]);
  close(ends[1]);
  EXPECT_EQ(gone.status, 128 + SIGPIPE);
  EXPECT_EQ(gone.err, "");
}

TEST_F(ExportTest, TakesTheProgrammeFromStandardInputThroughItsCompanion) {
  tooltest::WriteText(dir / "p.txt", "title: piped\n440 0.05\n");
  const std::string command = std::string(TONEGEN_PATH) + " programme --programme - --export '" +
                              (dir / "p.flac").string() + "' < '" + (dir / "p.txt").string() + "'";
  const tooltest::Result r = tooltest::Run(dir, {"-c", command}, "/bin/sh");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadWithLibFlac(dir / "p.flac").audio.Frames(), 3u * 96000);
}

TEST_F(ExportTest, AFolderItCannotWriteInIsReportedWithNothingLeft) {
  const tooltest::Result r = Tool({"programme", "--minutes", "0.05", "--export", (dir / "none" / "p.flac").string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "tonegen: cannot write '" + (dir / "none" / "p.flac").string() + "': No such file or directory\n");
  EXPECT_EQ(Files(), std::vector<std::string>{});
}

// Every format gives the system's reason when its writes fail (a full disk:
// the full device, through a link named for the format); a pipe whose
// reader has gone ends the export quietly by SIGPIPE, as it ends a filter.
TEST_F(ExportTest, EveryFormatSaysWhyItsWritesFailed) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  close(ends[0]);
  for (const char* extension : {".wav", ".flac", ".ogg", ".mp3"}) {
    const fs::path full = dir / (std::string("full") + extension), piped = dir / (std::string("piped") + extension);
    fs::create_symlink("/dev/full", full);
    fs::create_symlink("/proc/self/fd/1", piped);
    const auto run = [&](const fs::path& target) {
      return tooltest::Run(dir, {"programme", "--rate", "44100", "--minutes", "0.05", "--export", target.string()},
                           TONEGEN_PATH, ends[1]);
    };
    const std::string notice = HeadroomNotice(extension);
    const tooltest::Result onFull = run(full);
    EXPECT_EQ(onFull.status, 1) << full;
    EXPECT_EQ(onFull.err, notice + "tonegen: cannot write '" + full.string() + "': No space left on device\n");
    const tooltest::Result onPipe = run(piped);
    EXPECT_EQ(onPipe.status, 128 + SIGPIPE) << piped;
    EXPECT_EQ(onPipe.err, notice) << piped;
  }
  close(ends[1]);
}

TEST(ExportPlanTest, StepsEndOnTheirSumRoundedToTheFrame) {
  Plan plan;
  for (int64_t ms : {1, 1, 1, 3001}) plan.steps.push_back({1, "440 Hz.", "440", 440, ms, tgSquare});
  EXPECT_EQ(StepFrames(plan, 44100), (std::vector<uint64_t>{44, 44, 44, 132344}));  // 132.3, then 132476.4
  EXPECT_EQ(StepFrames(plan, 96000), (std::vector<uint64_t>{96, 96, 96, 288096}));
}

TEST(ExportPlanTest, AStepEndingInsideALoopEndsInAFade) {
  const struct {
    uint64_t frames;
    uint64_t loops, rest, fade;
  } kCases[] = {{288000 * 60, 60, 0, 0}, {288000 + 96, 0, 288096, 480}, {288000 + 480 * 2, 1, 960, 480},
                {300, 0, 300, 300}};
  for (const auto& c : kCases) {
    const StepParts parts = SplitStep(c.frames, 288000, 480);
    EXPECT_EQ(parts.loops, c.loops) << c.frames;
    EXPECT_EQ(parts.rest, c.rest) << c.frames;
    EXPECT_EQ(parts.fade, c.fade) << c.frames;
  }
}

TEST(ExportFormatTest, ComesFromTheExtensionWithTheRatesItCarries) {
  EXPECT_EQ(FormatOfPath("a/b.WAV"), ExportFormat::kWav);
  EXPECT_EQ(FormatOfPath("b.flac"), ExportFormat::kFlac);
  EXPECT_EQ(FormatOfPath("b.Ogg"), ExportFormat::kVorbis);
  EXPECT_EQ(FormatOfPath("b.opus"), ExportFormat::kOpus);
  EXPECT_EQ(FormatOfPath("b.mp3"), ExportFormat::kMp3);
  EXPECT_FALSE(FormatOfPath("b.aiff"));
  EXPECT_FALSE(FormatOfPath("wav"));
  EXPECT_FALSE(FormatOfPath("a.wav/b"));
  EXPECT_EQ(FormatOfPath("-"), ExportFormat::kWav);
  // WAV, FLAC and Vorbis at the tones' own rates; MP3 and Opus resampled
  // where they cannot carry them.
  const struct {
    ExportFormat format;
    uint32_t tones, written;
  } kRates[] = {{ExportFormat::kWav, 96000, 96000},   {ExportFormat::kFlac, 44100, 44100},
                {ExportFormat::kVorbis, 96000, 96000}, {ExportFormat::kMp3, 44100, 44100},
                {ExportFormat::kMp3, 96000, 48000},    {ExportFormat::kOpus, 96000, 48000},
                {ExportFormat::kOpus, 44100, 48000}};
  for (const auto& r : kRates) EXPECT_EQ(ExportRate(r.format, r.tones), r.written) << FormatName(r.format);
  EXPECT_FALSE(NeedsRf64(4294967258));  // the RIFF size then 4294967294
  EXPECT_TRUE(NeedsRf64(4294967259));   // and a pad byte: 4294967296
  EXPECT_TRUE(NeedsRf64(4294967260));
}

// The room a WAV export reserves is its file's size: the header (RIFF, or
// RF64 with its ds64 chunk, and the LIST/INFO chunk that names the program),
// the samples and the pad byte of an odd count.
TEST(WavSinkTest, ReservesTheWholeFile) {
  constexpr uint64_t kList = 8 + 4 + 8 + 8;  // LIST, INFO, ISFT and "tonegen" with its zero
  const struct {
    int channels, bits;
    std::vector<uint64_t> steps;
    uint64_t bytes;
  } kCases[] = {
      {1, 16, {288000, 1}, 44 + kList + 2 * 288001},
      {1, 8, {288000, 1}, 44 + kList + 288001 + 1},
      {2, 8, {3}, 44 + kList + 6},
      {2, 16, {uint64_t{1} << 30}, 80 + kList + (uint64_t{4} << 30)},
      {1, 8, {(uint64_t{1} << 32) + 1}, 80 + kList + (uint64_t{1} << 32) + 1 + 1},
  };
  for (const auto& c : kCases) {
    ExportShape shape;
    shape.rate = 96000;
    shape.channels = c.channels;
    shape.bits = c.bits;
    shape.stepFrames = c.steps;
    EXPECT_EQ(WavFileBytes(shape), c.bytes) << c.channels << " channels, " << c.bits << " bits";
  }
}

// The image's samples, read and written at the edges of their ranges.
TEST(SamplesTest, ReadAndWriteBothWidths) {
  const uint8_t bytes16[] = {0x00, 0x80, 0xFF, 0x7F, 0xFF, 0xFF, 0x00, 0x00};
  const int32_t values16[] = {-32768, 32767, -1, 0};
  const uint8_t bytes8[] = {0x00, 0xFF, 0x80, 0x7F};
  const int32_t values8[] = {-128, 127, 0, -1};
  uint8_t out16[8] = {}, out8[4] = {};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(platform::SampleAt(bytes16, i, 16), values16[i]) << i;
    EXPECT_EQ(platform::SampleAt(bytes8, i, 8), values8[i]) << i;
    platform::PutSample(out16, i, 16, values16[i]);
    platform::PutSample(out8, i, 8, values8[i]);
  }
  EXPECT_TRUE(std::equal(std::begin(out16), std::end(out16), bytes16));
  EXPECT_TRUE(std::equal(std::begin(out8), std::end(out8), bytes8));
}

// A loop of whole cycles, 16-bit: `amplitude` of full scale at each frequency.
std::vector<uint8_t> Loop(uint32_t rate, size_t frames, std::initializer_list<std::pair<double, double>> tones,
                          int channels = 1) {
  std::vector<uint8_t> bytes;
  for (size_t n = 0; n < frames; ++n) {
    double value = 0;
    for (const auto& [frequency, amplitude] : tones)
      value += amplitude * std::sin(2 * M_PI * frequency * double(n) / rate);
    const auto sample = static_cast<int16_t>(std::lround(value * 32767));
    for (int c = 0; c < channels; ++c) bytes.insert(bytes.end(), {uint8_t(sample), uint8_t(uint16_t(sample) >> 8)});
  }
  return bytes;
}

int32_t At(const uint8_t* bytes, size_t index) { return platform::SampleAt(bytes, index, 16); }

// The resampled loop is the same sound at the new rate, in phase from its
// first frame to its last (so it joins itself as the image did), and a
// tone above the new rate's band is gone, not folded into it. Loops of
// three seconds (a whole-hertz step's image) and longer (a fractional
// frequency's: whole cycles of 880.5 Hz in 4 s, of 152.2 Hz in 5 s), one
// after the other through the same resampler, as the export's steps go.
TEST(LoopResamplerTest, ResamplesALoopAsThePeriodItIs) {
  const struct {
    uint32_t from, to;
    int channels;
    size_t seconds;
    double low, high;  // whole cycles in `seconds`
  } kCases[] = {{96000, 48000, 1, 3, 1000, 5003},  {96000, 48000, 1, 4, 880.5, 5002.75},
                {44100, 48000, 2, 3, 1000, 5003},  {44100, 48000, 2, 5, 152.2, 4999.8},
                {44100, 48000, 2, 4, 880.5, 5002.75}};
  std::optional<LoopResampler> resampler;
  uint32_t madeFor = 0;
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::to_string(c.from) + " Hz, " + std::to_string(c.channels) + " channels, " +
                 std::to_string(c.seconds) + " s");
    const size_t frames = c.from * c.seconds;
    const std::vector<uint8_t> image = Loop(c.from, frames, {{c.low, 0.5}, {c.high, 0.25}}, c.channels);
    if (c.from != madeFor) resampler.emplace(c.from, c.to, c.channels, 16);
    madeFor = c.from;
    ASSERT_EQ(resampler->Frames(frames), size_t{c.to} * c.seconds);
    const uint8_t* loop = resampler->Resample(image.data(), frames);
    ASSERT_NE(loop, nullptr) << resampler->Error();
    const std::vector<uint8_t> ideal =
        Loop(c.to, resampler->Frames(frames), {{c.low, 0.5}, {c.high, 0.25}}, c.channels);
    int worst = 0;
    for (size_t i = 0; i < resampler->Frames(frames) * size_t(c.channels); ++i)
      worst = std::max(worst, std::abs(At(loop, i) - At(ideal.data(), i)));
    EXPECT_LE(worst, 3) << "16-bit steps from the ideal, at worst";
  }
  // 30 kHz at 96000 Hz: above 48000 Hz's band; decimated alone it would
  // sound at 18 kHz at full strength.
  const std::vector<uint8_t> high = Loop(96000, 288000, {{30000, 0.5}});
  LoopResampler once(96000, 48000, 1, 16);
  const uint8_t* loop = once.Resample(high.data(), 288000);
  ASSERT_NE(loop, nullptr);
  int loudest = 0;
  for (size_t i = 0; i < once.Frames(288000); ++i) loudest = std::max(loudest, std::abs(int(At(loop, i))));
  EXPECT_LE(loudest, 2);
}

TEST(FlacFrameTest, RenumberedFramesKeepValidChecksumsUpToThe36BitLimit) {
  // A frame as libFLAC writes one: 4000 frames of a ramp.
  FLAC__StreamEncoder* encoder = FLAC__stream_encoder_new();
  std::vector<FlacFrame> frames;
  FLAC__stream_encoder_set_channels(encoder, 1);
  FLAC__stream_encoder_set_bits_per_sample(encoder, 16);
  FLAC__stream_encoder_set_sample_rate(encoder, 96000);
  FLAC__stream_encoder_set_blocksize(encoder, 4000);
  const auto collect = [](const FLAC__StreamEncoder*, const FLAC__byte buffer[], size_t bytes, uint32_t samples,
                          uint32_t, void* data) {
    if (samples > 0) static_cast<std::vector<FlacFrame>*>(data)->push_back(FlacFrame::Parse(buffer, bytes, samples));
    return FLAC__STREAM_ENCODER_WRITE_STATUS_OK;
  };
  ASSERT_EQ(FLAC__stream_encoder_init_stream(encoder, collect, nullptr, nullptr, nullptr, &frames),
            FLAC__STREAM_ENCODER_INIT_STATUS_OK);
  std::vector<int32_t> samples(4000);
  for (size_t i = 0; i < 4000; ++i) samples[i] = static_cast<int16_t>(i * 8 - 16000);
  ASSERT_TRUE(FLAC__stream_encoder_process_interleaved(encoder, samples.data(), 4000));
  FLAC__stream_encoder_finish(encoder);
  FLAC__stream_encoder_delete(encoder);
  ASSERT_EQ(frames.size(), 1u);
  ASSERT_TRUE(frames[0].Valid());
  // Every length of the number's code, from 1 byte to 7 (36 bits).
  for (const uint64_t number : {uint64_t{0}, uint64_t{127}, uint64_t{128}, uint64_t{4000} * 1000, uint64_t{1} << 31,
                                (uint64_t{1} << 36) - 4000}) {
    std::vector<uint8_t> out;
    frames[0].AppendNumbered(number, out);
    const FlacFrame again = FlacFrame::Parse(out.data(), out.size(), 4000);
    EXPECT_TRUE(again.Valid()) << number;  // both checksums hold
    EXPECT_EQ(out[1], 0xF9) << number;
  }
  EXPECT_EQ(FlacBlockSize(288000, 96000, 5), 4000u);
  EXPECT_EQ(FlacBlockSize(132300, 44100, 5), 4410u);
  EXPECT_EQ(FlacBlockSize(288000, 96000, 0), 1152u);
}

}  // namespace
