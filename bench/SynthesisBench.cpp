// Time to build a tone's WAV image, each build against its memory floor.
//
// The programme's image is 3000 ms, 16-bit, 96000 Hz, mono (576076 bytes);
// the worst case is the tone plus eight audible partials, stereo, 32767 ms,
// enveloped (12582604 bytes). The floor of an image is what no build can
// beat: filling a buffer of the same size (memset) and copying it (memcpy).
// Every iteration times one build and then one floor of the same size, so
// both see the same load on a shared machine; the counter x_floor is the
// build's time divided by the floor's, summed over the run.
//
//   tonegen_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "programme/Programme.h"
#include "programme/ProgrammePlan.h"
#include "tonegen/ToneGen.h"
#include "tonegen/ToneSettings.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

// Two buffers of one image's size, touched once so that the floor pays no
// page faults.
class Floor {
 public:
  explicit Floor(size_t bytes) : filled_(bytes, 1), copy_(bytes, 1) {}
  void Run() {
    std::memset(filled_.data(), 0, filled_.size());
    benchmark::DoNotOptimize(filled_.data());
    std::memcpy(copy_.data(), filled_.data(), filled_.size());
    benchmark::DoNotOptimize(copy_.data());
    benchmark::ClobberMemory();
  }

 private:
  std::vector<uint8_t> filled_;
  std::vector<uint8_t> copy_;
};

// Builds the plain image (Prepare) or the enveloped one (PrepareADSR) of
// the settings, each build followed by its floor.
void Build(benchmark::State& state, const ToneSettings& settings,
           LongBool (TToneGen::*prepare)() = &TToneGen::Prepare, int16_t thousandths = 0) {
  TToneGen g(nullptr);
  Apply(settings, g);
  g.SetFrequencyThousandths(thousandths);
  (g.*prepare)();  // sizes the floor and warms the allocator
  Floor floor(static_cast<size_t>(g.DataBufferSize()));
  double buildSeconds = 0;
  double floorSeconds = 0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    const bool built = (g.*prepare)();
    benchmark::DoNotOptimize(built);
    benchmark::DoNotOptimize(g.GetDataBuffer());
    benchmark::ClobberMemory();
    const Clock::time_point built_at = Clock::now();
    floor.Run();
    const Clock::time_point floored = Clock::now();
    state.SetIterationTime(Seconds(start, built_at));
    buildSeconds += Seconds(start, built_at);
    floorSeconds += Seconds(built_at, floored);
  }
  const int64_t frames = (g.DataBufferSize() - kWaveHeaderSize - kSpareBytes) / (g.Stereo() ? 4 : 2);
  state.SetItemsProcessed(state.iterations() * frames);  // items = frames
  state.SetBytesProcessed(state.iterations() * g.DataBufferSize());
  state.counters["floor_us"] = 1e6 * floorSeconds / static_cast<double>(state.iterations());
  state.counters["x_floor"] = buildSeconds / floorSeconds;
}

// A step of the window's programme: three seconds of the tone.
ToneSettings ProgrammeStep(TTGWave waveform, int16_t frequency) {
  ToneSettings s;
  s.frequency = frequency;
  s.duration = 3000;
  s.waveform = waveform;
  return s;
}

void BM_Programme(benchmark::State& state, TTGWave waveform, int16_t frequency) {
  Build(state, ProgrammeStep(waveform, frequency));
}
BENCHMARK_CAPTURE(BM_Programme, square_9918Hz, tgSquare, 9918)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Programme, square_152Hz, tgSquare, 152)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Programme, sine_9918Hz, tgSine, 9918)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Programme, sine_152Hz, tgSine, 152)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A programme file's step of a fractional frequency: the image as long as
// its whole cycles need (programme/'s StepImageMilliseconds).
void BM_FractionalStep(benchmark::State& state, TTGWave waveform, const char* frequency) {
  Programme programme;
  ReadProgramme(std::string("title: bench\n") + frequency + "\n", programme);
  const PlannedStep step = MakePlan(programme, 60000, waveform, 1).steps.at(0);
  ToneSettings s = ProgrammeStep(waveform, step.hertz);
  s.duration = StepImageMilliseconds(step);
  state.counters["image_ms"] = s.duration;
  Build(state, s, &TToneGen::Prepare, step.thousandths);
}
BENCHMARK_CAPTURE(BM_FractionalStep, square_880_5Hz, tgSquare, "880.5")->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FractionalStep, sine_880_5Hz, tgSine, "880.5")->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FractionalStep, square_880_123Hz, tgSquare, "880.123")->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FractionalStep, sine_880_123Hz, tgSine, "880.123")->UseManualTime()->Unit(benchmark::kMicrosecond);

// The programme's square image shaped by the default envelope.
void BM_ProgrammeEnveloped(benchmark::State& state) {
  Build(state, ProgrammeStep(tgSquare, 9918), &TToneGen::PrepareADSR);
}
BENCHMARK(BM_ProgrammeEnveloped)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The worst case: the tone at 20 percent and eight audible sine partials at
// 10 percent each (multipliers 0.5 to 4.0 of 440 Hz), stereo, the longest
// duration, enveloped.
void BM_WorstCase(benchmark::State& state) {
  ToneSettings s;
  s.duration = TToneGen::kDurationRange.high;
  s.stereo = true;
  for (ToneSettings::Partial& partial : s.partials) partial.amplitude = 10;  // the default rows made audible
  Build(state, s, &TToneGen::PrepareADSR);
}
BENCHMARK(BM_WorstCase)->UseManualTime()->Unit(benchmark::kMillisecond);

// The floors alone, for reading the figures above in absolute terms.
void BM_Floor(benchmark::State& state) {
  Floor floor(static_cast<size_t>(state.range(0)));
  for (auto _ : state) floor.Run();
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Floor)->Arg(576076)->Arg(12582604)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
