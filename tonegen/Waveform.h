#pragma once
// The waveform of the tone and of each partial.
#include <cstdint>

// Any ordinal above tgNoise (only reachable through unchecked partial rows)
// synthesizes as noise.
enum TTGWave : uint8_t { tgSine = 0, tgSquare = 1, tgTriangle = 2, tgSawtooth = 3, tgNoise = 4 };
