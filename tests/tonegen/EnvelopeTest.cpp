// The envelope on hand-made sample data (phase spans, gain laws, rounding,
// layouts, the state flags it leaves), and PlayADSR / PrepareADSR against the
// recording double.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/testing/RecordingMultimedia.h"
#include "tests/tonegen/ImageSamples.h"
#include "tests/tonegen/ToneGenTestAccess.h"
#include "tonegen/ToneGen.h"

namespace {

using platform::testing::RecordingMultimedia;

struct Shape {
  int16_t attack, hold, decay, sustain, release;
};
constexpr Shape kDefaults{10, 5, 20, 50, 30};

struct Layout {
  TTGResolution resolution;
  bool stereo;
  int32_t size;  // bytes of sample data, both channels counted
};
constexpr Layout kMono16{tg16Bit, false, 882};  // 441 frames

// Sample values are raw: the signed value for 16-bit data, the byte for 8-bit.
struct Probe {
  int32_t frame;
  int32_t value;
};

struct EnvelopeCase {
  const char* name;
  Shape shape;
  Layout layout;
  int32_t fill;  // every sample of every whole frame
  std::vector<Probe> probes;
};

void PrintTo(const EnvelopeCase& c, std::ostream* os) { *os << c.name; }

constexpr uint8_t kGuard = 0xA5;  // bytes behind the whole frames, never touched
constexpr int32_t kGuardBytes = 8;

int32_t SampleBytes(TTGResolution r) { return r == tg16Bit ? 2 : 1; }
int32_t FrameBytes(const Layout& l) { return SampleBytes(l.resolution) * (l.stereo ? 2 : 1); }

int32_t ReadSample(const uint8_t* p, TTGResolution r) {
  return r == tg16Bit ? static_cast<int16_t>(p[0] | (p[1] << 8)) : p[0];
}
void WriteSample(uint8_t* p, TTGResolution r, int32_t v) {
  p[0] = static_cast<uint8_t>(v & 0xFF);
  if (r == tg16Bit) p[1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}
// The signed level of a raw sample.
int32_t Level(int32_t raw, TTGResolution r) { return r == tg16Bit ? raw : raw - 128; }

void SetShape(TToneGen& gen, const Shape& s) {
  gen.SetAttack(s.attack);
  gen.SetHold(s.hold);
  gen.SetDecay(s.decay);
  gen.SetSustain(s.sustain);
  gen.SetRelease(s.release);
}

// The data and guard bytes as ApplyEnvelope left them.
std::vector<uint8_t> Shaped(const EnvelopeCase& c) {
  const Layout& l = c.layout;
  std::vector<uint8_t> data(static_cast<size_t>(l.size + kGuardBytes), kGuard);
  const int32_t frames = l.size / FrameBytes(l);
  for (int32_t i = 0; i < frames * FrameBytes(l); i += SampleBytes(l.resolution))
    WriteSample(&data[static_cast<size_t>(i)], l.resolution, c.fill);
  TToneGen gen(nullptr);
  gen.SetResolution(l.resolution);
  SetShape(gen, c.shape);
  ToneGenTestAccess::ApplyEnvelope(gen, data.data(), l.size, l.stereo);
  return data;
}

class EnvelopeShape : public ::testing::TestWithParam<EnvelopeCase> {};

TEST_P(EnvelopeShape, GivesTheExpectedSamples) {
  const EnvelopeCase& c = GetParam();
  const Layout& l = c.layout;
  const std::vector<uint8_t> data = Shaped(c);
  const int32_t frameBytes = FrameBytes(l);
  const int32_t frames = l.size / frameBytes;
  const int32_t sampleBytes = SampleBytes(l.resolution);
  const int32_t channels = l.stereo ? 2 : 1;

  for (const Probe& p : c.probes)
    for (int32_t ch = 0; ch < channels; ++ch)
      EXPECT_EQ(ReadSample(&data[static_cast<size_t>(p.frame * frameBytes + ch * sampleBytes)], l.resolution),
                p.value)
          << "frame " << p.frame << " channel " << ch;

  // Everywhere: both channels equal, and no gain above 1.
  const int32_t fillLevel = std::abs(Level(c.fill, l.resolution));
  for (int32_t f = 0; f < frames; ++f) {
    const uint8_t* frame = &data[static_cast<size_t>(f * frameBytes)];
    const int32_t left = ReadSample(frame, l.resolution);
    if (l.stereo) {
      ASSERT_EQ(ReadSample(frame + sampleBytes, l.resolution), left) << "frame " << f;
    }
    ASSERT_LE(std::abs(Level(left, l.resolution)), fillLevel) << "frame " << f;
  }
  // A trailing partial frame and whatever lies behind the data stay as they were.
  for (size_t i = static_cast<size_t>(frames * frameBytes); i < data.size(); ++i)
    ASSERT_EQ(data[i], kGuard) << "byte " << i;
}

// 441 frames unless the row names another layout. The defaults span attack
// 0-44, hold 45-67, decay 68-156, sustain 157-311 and release 312-440.
const std::vector<Probe> kDefaultProbes{
    {0, 0},       {1, 227},     {22, 5000},   {44, 10000},  {45, 10000},  {67, 10000},
    {68, 10000},  {69, 9944},   {112, 7500},  {156, 5000},  {157, 5000},  {311, 5000},
    // 4999: the extended product lies just below 5000 (plain double gives 5000).
    {312, 4999},  {313, 4961},  {376, 2519},  {440, 38}};

const EnvelopeCase kCases[] = {
    {"Defaults16BitMono", kDefaults, kMono16, 10000, kDefaultProbes},
    {"Defaults16BitStereo", kDefaults, {tg16Bit, true, 1764}, 10000, kDefaultProbes},
    // 8-bit level 100 (byte 228) and -100 (byte 28): truncation toward zero.
    {"Defaults8BitPositive", kDefaults, {tg8Bit, false, 441}, 228, {{0, 128}, {1, 130}, {200, 178}, {312, 177}}},
    {"Defaults8BitNegative", kDefaults, {tg8Bit, false, 441}, 28, {{0, 128}, {1, 126}, {200, 78}, {312, 79}}},
    {"Defaults8BitStereo", kDefaults, {tg8Bit, true, 882}, 228, {{1, 130}, {200, 178}, {312, 177}}},
    {"ZeroSample16Bit", kDefaults, kMono16, 0, {{0, 0}, {1, 0}, {50, 0}, {100, 0}, {200, 0}, {312, 0}, {440, 0}}},
    {"ZeroSample8Bit", kDefaults, {tg8Bit, false, 441}, 128, {{1, 128}, {50, 128}, {100, 128}, {200, 128}, {440, 128}}},
    // Single phases.
    {"SustainOnly", {0, 0, 0, 50, 0}, kMono16, -7, {{0, -3}, {220, -3}, {440, -3}}},
    {"SustainOnlyFullLevel", {0, 0, 0, 100, 0}, kMono16, 10000, {{0, 10000}, {440, 10000}}},
    {"SustainOnlySilent8Bit", {0, 0, 0, 0, 0}, {tg8Bit, false, 441}, 228, {{0, 128}, {440, 128}}},
    {"AttackOnly", {100, 0, 0, 50, 0}, kMono16, 10000, {{0, 0}, {1, 22}, {440, 9977}}},
    {"ReleaseOnly", {0, 0, 0, 50, 100}, kMono16, 10000, {{0, 5000}, {1, 4988}, {440, 11}}},
    // Sum exactly 100: no rescaling, no sustain; the decay is cut at the end
    // of the data one frame short of its L = 149.
    {"SumOf100", {33, 33, 34, 50, 0}, kMono16, 10000,
     {{0, 0}, {144, 9931}, {145, 9999}, {146, 10000}, {291, 10000}, {292, 10000}, {293, 9967}, {440, 5034}}},
    // Rescaled to 33/33/33 and a release of 1 over 438-440.
    {"RescaledReleaseFromRemainder", {100, 100, 100, 50, 0}, kMono16, 10000,
     {{0, 0}, {145, 9999}, {146, 10000}, {291, 10000}, {292, 10000}, {436, 5035}, {437, 5001},
      {438, 4999}, {439, 3333}, {440, 1666}}},
    // Rescaled to 50/50: attack 0-220, hold 221-440.
    {"RescaledAttackHold", {60, 60, 0, 50, 0}, kMono16, 10000,
     {{0, 0}, {1, 45}, {220, 9999}, {221, 10000}, {440, 10000}}},
    // Rescaled to 49/49/0 and a release of 2: no decay, release over 434-440.
    {"RescaledDecayDropped", {50, 50, 1, 50, 0}, kMono16, 10000,
     {{0, 0}, {216, 9999}, {217, 10000}, {433, 10000}, {434, 4999}, {435, 4285}, {440, 714}}},
    // No release: the sustain runs from 157 to the last frame.
    {"NoReleaseSustainToEnd", {10, 5, 20, 50, 0}, kMono16, 10000, {{156, 5000}, {157, 5000}, {300, 5000}, {440, 5000}}},
    {"SustainLevel0", {10, 5, 20, 0, 30}, kMono16, 10000,
     {{155, 114}, {156, 0}, {157, 0}, {311, 0}, {312, 0}, {440, 0}}},
    {"SustainLevel100", {10, 5, 20, 100, 30}, kMono16, 10000,
     {{69, 10000}, {156, 10000}, {157, 10000}, {312, 9999}, {313, 9922}, {440, 77}}},
    // 50 frames: the sustain's share gives L = 0, so it covers frame 0 alone
    // and the release (L = 49) takes frames 1-49.
    {"OneFrameSustain", {0, 0, 0, 50, 99}, {tg16Bit, false, 100}, 10000, {{0, 5000}, {1, 4999}, {2, 4897}, {49, 102}}},
    // A trailing partial frame changes neither the spans nor its own bytes.
    {"PartialFrame16BitMono", kDefaults, {tg16Bit, false, 883}, 10000, {{1, 227}, {312, 4999}, {440, 38}}},
    {"PartialFrame16BitStereo", kDefaults, {tg16Bit, true, 1767}, 10000, {{1, 227}, {312, 4999}, {440, 38}}},
    {"PartialFrame8BitStereo", kDefaults, {tg8Bit, true, 883}, 228, {{1, 130}, {200, 178}, {312, 177}}},
};

INSTANTIATE_TEST_SUITE_P(Cases, EnvelopeShape, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<EnvelopeCase>& info) { return std::string(info.param.name); });

TEST(Envelope, LeavesTheFlagsOfACurrentEnvelopedImage) {
  for (const int32_t size : {882, 1}) {  // 1 byte of 16-bit data: no whole frame, nothing shaped
    SCOPED_TRACE(size);
    TToneGen gen(nullptr);
    std::vector<uint8_t> data(static_cast<size_t>(size), 0x11);
    ToneGenTestAccess::ApplyEnvelope(gen, data.data(), size, false);
    EXPECT_FALSE(gen.WaveStale());
    EXPECT_FALSE(gen.EnvelopeStale());
    EXPECT_TRUE(gen.PlainStale());
    if (size == 1) {
      EXPECT_EQ(data[0], 0x11);
    }
  }
}

// ---- PlayADSR and PrepareADSR -----------------------------------------------

class EnvelopePlaybackTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(ToneGenInstanceCount(), 0) << "a test left a generator alive"; }
  void TearDown() override { SetImageAllocator(nullptr); }
  // A 440 Hz square generator whose construction calls are cleared from the
  // trace. Its second sample tells the images apart: -32767 plain, -34
  // under the default attack (L = 960), -17 under an attack of 20 (L = 1920).
  std::unique_ptr<TToneGen> NewGenerator() {
    auto g = std::make_unique<TToneGen>(nullptr);
    g->SetWaveform(tgSquare);
    device.Clear();
    return g;
  }
  RecordingMultimedia device{true, 0x12345678};
  platform::ScopedMultimediaBackend backend{device};
};

constexpr int kPlain = -32767, kAttack10 = -34, kAttack20 = -17;

struct Step {
  const char* what;
  std::function<void(TToneGen&)> act;
  const char* trace;  // sound player and volume calls of the step
  int second;         // the image's second sample afterwards
};

TEST_F(EnvelopePlaybackTest, PlainAndEnvelopedImagesAlternateByTheRebuildRules) {
  const char* kBuildAndPlay = "stop stop setvol:FFFFFFFF play:5";
  const char* kPlayOnly = "stop setvol:FFFFFFFF play:5";
  const char* kPrepare = "setvol:FFFFFFFF stop";
  const auto play = [](TToneGen& g) { g.Play(); };
  const auto playADSR = [](TToneGen& g) { g.PlayADSR(); };
  const auto prepareADSR = [](TToneGen& g) { EXPECT_TRUE(g.PrepareADSR()); };
  const Step steps[] = {
      {"Play", play, kBuildAndPlay, kPlain},
      {"PlayADSR after Play builds", playADSR, kBuildAndPlay, kAttack10},
      {"second PlayADSR only plays", playADSR, kPlayOnly, kAttack10},
      {"Play after PlayADSR builds", play, kBuildAndPlay, kPlain},
      {"PlayADSR", playADSR, kBuildAndPlay, kAttack10},
      {"Attack 20", [](TToneGen& g) { g.SetAttack(20); }, "", kAttack10},
      {"PlayADSR after an envelope write builds", playADSR, kBuildAndPlay, kAttack20},
      {"Play", play, kBuildAndPlay, kPlain},
      {"Attack 10", [](TToneGen& g) { g.SetAttack(10); }, "", kPlain},
      {"Play of a plain image ignores envelope writes", play, kPlayOnly, kPlain},
      {"PlayADSR", playADSR, kBuildAndPlay, kAttack10},
      {"PrepareADSR builds", prepareADSR, kPrepare, kAttack10},
      {"PrepareADSR builds again", prepareADSR, kPrepare, kAttack10},
      {"PlayADSR after PrepareADSR only plays", playADSR, kPlayOnly, kAttack10},
      {"Frequency 440 (unchanged value)", [](TToneGen& g) { g.SetFrequency(440); }, "", kAttack10},
      {"PlayADSR after a sample write builds", playADSR, kBuildAndPlay, kAttack10},
  };
  auto g = NewGenerator();
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    device.Clear();
    step.act(*g);
    EXPECT_EQ(device.Trace(), step.trace);
    ASSERT_NE(g->GetDataBuffer(), nullptr);
    EXPECT_EQ(Sample16(*g, 1), step.second);
  }
}

struct FlagsCase {
  bool loop, async;
  DWORD flags;
  bool idleAfter;
};

class PlayADSRFlagsTest : public EnvelopePlaybackTest, public ::testing::WithParamInterface<FlagsCase> {};

TEST_P(PlayADSRFlagsTest, LoopAndAsyncChooseTheFlags) {
  const FlagsCase& c = GetParam();
  auto g = NewGenerator();
  g->SetLoop(c.loop);
  g->SetAsync(c.async);
  g->PlayADSR();
  const auto plays = device.Plays();
  ASSERT_EQ(plays.size(), 1u);
  EXPECT_EQ(plays[0].flags, c.flags);
  EXPECT_EQ(plays[0].sound, g->GetDataBuffer());
  EXPECT_EQ(Sample16(*g, 1), kAttack10);
  EXPECT_EQ(g->PlaybackIdle(), c.idleAfter);
  EXPECT_FALSE(g->WaveStale());
  EXPECT_FALSE(g->EnvelopeStale());
  EXPECT_TRUE(g->PlainStale());
}

INSTANTIATE_TEST_SUITE_P(Modes, PlayADSRFlagsTest,
                         ::testing::Values(FlagsCase{true, true, 13, false}, FlagsCase{true, false, 13, false},
                                           FlagsCase{false, true, 5, false}, FlagsCase{false, false, 4, true}));

TEST_F(EnvelopePlaybackTest, PrepareADSRAppliesTheVolumeFirstEvenWhileASoundLoops) {
  auto g = NewGenerator();
  g->SetLoop(true);
  g->PlayADSR();
  g->SetLeftVolume(50);  // waits while the sound loops
  device.Clear();
  EXPECT_TRUE(g->PrepareADSR());
  EXPECT_EQ(device.Trace(), "setvol:FFFF7FFF stop");
  EXPECT_FALSE(g->PlaybackIdle()) << "a rebuild leaves the playback state alone";
}

TEST_F(EnvelopePlaybackTest, WithoutAnImageNothingIsPlayedAndTheFlagsStay) {
  const ImageAllocator failing{[](size_t) -> void* { return nullptr; }, std::free};
  SetImageAllocator(&failing);
  auto g = NewGenerator();
  EXPECT_FALSE(g->PrepareADSR());
  g->PlayADSR();
  EXPECT_EQ(device.Trace(), "setvol:FFFFFFFF stop stop stop setvol:FFFFFFFF");
  EXPECT_EQ(g->GetDataBuffer(), nullptr);
  EXPECT_TRUE(g->WaveStale());
  EXPECT_TRUE(g->EnvelopeStale());
  EXPECT_TRUE(g->PlainStale());
}

// The build hands the envelope the samples behind the header, DataSize and
// Stereo: the enveloped image is the plain one shaped in place.
struct BuildCase {
  const char* name;
  TTGResolution resolution;
  TTGQuality quality;
  bool stereo;
  int16_t duration;
};

class EnvelopedBuildTest : public EnvelopePlaybackTest, public ::testing::WithParamInterface<BuildCase> {};

TEST_P(EnvelopedBuildTest, IsThePlainImageShaped) {
  const BuildCase& c = GetParam();
  auto g = NewGenerator();
  g->SetResolution(c.resolution);
  g->SetQuality(c.quality);
  g->SetStereo(c.stereo);
  g->SetDuration(c.duration);
  ASSERT_TRUE(g->Prepare());
  const std::vector<uint8_t> plain = Image(*g);
  std::vector<uint8_t> expected = plain;
  const int32_t dataSize = g->DataBufferSize() - kWaveHeaderSize - kSpareBytes;
  ToneGenTestAccess::ApplyEnvelope(*g, expected.data() + kWaveHeaderSize, dataSize, c.stereo);
  ASSERT_FALSE(expected == plain);
  ASSERT_TRUE(g->PrepareADSR());
  EXPECT_TRUE(Image(*g) == expected) << "not the plain image shaped in place";
}

INSTANTIATE_TEST_SUITE_P(Layouts, EnvelopedBuildTest,
                         ::testing::Values(BuildCase{"Mono16", tg16Bit, tgHiQ, false, 100},
                                           BuildCase{"Stereo16", tg16Bit, tgHiQ, true, 100},
                                           BuildCase{"Mono8", tg8Bit, tgLoQ, false, 100},
                                           BuildCase{"Stereo8", tg8Bit, tgHiQ, true, 100},
                                           // 1323 bytes: the last sample's high byte lies in the spare bytes
                                           BuildCase{"OddSize16", tg16Bit, tgLoQ, false, 15}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
