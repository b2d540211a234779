#pragma once
// One pass's waveform: its levels, its cycle length, and the level of each
// frame by the frame's position in its cycle.
//
// Every cycle of a sine, square, triangle or sawtooth pass starts again at
// angle 0 or at LowLevel, with the step and increment of the first cycle, so
// the level of a frame depends on its position in the cycle and on nothing
// else. A pass therefore computes each position's level once and lays the
// values down cycle after cycle. The arithmetic is spelled out as the image
// requires: intermediates in long double (80-bit extended), the values kept
// between steps in double, truncation toward zero.
#include <cstdint>

#include "tonegen/engine/PassMixer.h"
#include "tonegen/engine/Private.h"

class PassWave {
 public:
  PassWave(const PassSpec& pass, const SampleFormat& format);

  // Whether the levels repeat with the cycle: false for noise.
  bool Periodic() const { return kind_ < kNoise; }
  // The sample rate divided by the frequency; cycle n ends at frame
  // Trunc(n * SamplesPerCycle).
  double SamplesPerCycle() const { return samplesPerCycle_; }
  // The level of the frame at the next position of the cycle, positions
  // taken in order 0, 1, 2, ... (triangle and sawtooth step their
  // accumulator). Periodic passes only.
  double NextLevel();
  // A noise level: one draw from the process-wide generator.
  double NoiseLevel() const;

 private:
  static constexpr uint8_t kNoise = 4;
  double SineLevel(int64_t position) const;

  uint8_t kind_;
  double span_ = 0;
  double lowLevel_ = 0;
  double samplesPerCycle_ = 0;
  double angleStep_ = 0;
  double accumulator_ = 0;
  double increment_ = 0;
  int64_t halfCycle_ = 0;
  int64_t position_ = 0;  // of the next NextLevel
  uint32_t noiseRange_ = 0;
};

// Trunc(Keep(silence + level)): the value a frame's level adds to a sample,
// modulo 2^32.
uint32_t MixValue(const SampleFormat& format, double level);
