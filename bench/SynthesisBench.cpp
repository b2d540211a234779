// Time to build a tone's WAV image. The programme's case is 3000 ms, 16-bit,
// 96000 Hz, mono (576000 bytes of samples); the worst case runs all nine
// passes over 32767 ms of stereo. Writing a plain ramp into the programme's
// image is the trivial baseline the builds compare with.
//
//   tonegen_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <vector>

#include "tonegen/ToneGen.h"

namespace {

void Build(benchmark::State& state, TToneGen& g) {
  for (auto _ : state) {
    const bool built = g.Prepare();
    benchmark::DoNotOptimize(built);
    benchmark::DoNotOptimize(g.GetDataBuffer());
  }
  const int64_t frames = (g.DataBufferSize() - 76) / (g.Stereo() ? 4 : 2);
  state.SetItemsProcessed(state.iterations() * frames);  // items = frames
  state.SetBytesProcessed(state.iterations() * g.DataBufferSize());
}

void BM_Programme(benchmark::State& state, TTGWave waveform, int16_t frequency) {
  TToneGen g(nullptr);
  g.SetFrequency(frequency);
  g.SetDuration(3000);
  g.SetWaveform(waveform);
  Build(state, g);
}
BENCHMARK_CAPTURE(BM_Programme, square_9918Hz, tgSquare, 9918)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Programme, square_152Hz, tgSquare, 152)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Programme, sine_9918Hz, tgSine, 9918)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Programme, sine_152Hz, tgSine, 152)->Unit(benchmark::kMillisecond);

// The tone at 20 percent and eight audible sine partials at 10 percent each
// (multipliers 0.5 to 4.0 of 440 Hz), stereo, the longest duration.
void BM_NinePassesStereoLongest(benchmark::State& state) {
  TToneGen g(nullptr);
  g.SetDuration(32767);
  g.SetStereo(true);
  for (int k = 0; k < kPartialRows; ++k)
    g.SetAMParameter(static_cast<TTGAMLevel>(k), 10, static_cast<float>(k + 1) / 2.0f, tgSine);
  Build(state, g);
}
BENCHMARK(BM_NinePassesStereoLongest)->Unit(benchmark::kMillisecond);

// The trivial baseline: writing the programme's 288000 16-bit samples as a
// plain ramp, with no arithmetic worth the name.
void BM_BaselineRamp(benchmark::State& state) {
  std::vector<uint8_t> image(576076);
  for (auto _ : state) {
    uint8_t* data = image.data() + 44;
    for (uint32_t i = 0; i < 288000; ++i) {
      data[2 * i] = static_cast<uint8_t>(i);
      data[2 * i + 1] = static_cast<uint8_t>(i >> 8);
    }
    benchmark::DoNotOptimize(image.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 288000);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(image.size()));
}
BENCHMARK(BM_BaselineRamp)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
