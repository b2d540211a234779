#pragma once
// The values the tool takes for each setting of the generator. The options
// and the preset reader check against these same ranges, so a value that
// one of them takes the other takes too. Where the component clamps a value
// into its range (for programs that set its properties), the tool refuses
// it and says so.
#include <array>
#include <string>
#include <string_view>

#include "tonegen/ToneGen.h"

struct Range {
  long long low, high;
  std::string_view unit;  // for messages; may be empty
};

inline constexpr Range kFrequencyRange{20, 20000, "Hz"};
inline constexpr Range kDurationRange{10, 32767, "milliseconds"};
// Envelope shares and sustain level, partial amplitudes, device volume.
inline constexpr Range kPercentRange{0, 100, "percent"};
// tgSine .. tgNoise; the synthesis plays any larger ordinal as noise.
inline constexpr Range kWaveformRange{0, 4, ""};
// A partial's frequency: a multiplier of the tone's or, with --hz, in Hz.
// Finite: nan and infinities are refused.
inline constexpr Range kPartialFrequencyRange{0, 20000, ""};

bool Contains(const Range& range, long long value);
bool Contains(const Range& range, double value);  // finite and within

// "SHOWN is not within LOW..HIGH UNIT"
std::string NotWithin(std::string_view shown, const Range& range);

// Option values: each gives "" and the value, or the message for the text.
std::string ParseWhole(std::string_view text, const Range& range, long long& value);
std::string ParseDecimal(std::string_view text, const Range& range, float& value);
// The waveform names, in the order of TTGWave (the completions offer them).
inline constexpr std::array<std::string_view, 5> kWaveformNames = {"sine", "square", "triangle", "sawtooth",
                                                                    "noise"};
// sine, square, triangle, sawtooth, noise or an ordinal within 0..4.
std::string ParseWaveform(std::string_view text, TTGWave& wave);
