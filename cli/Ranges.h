#pragma once
// The values the tool takes for each setting of the generator. The options
// and the preset reader check against these same ranges, so a value that
// one of them takes the other takes too. Where the component clamps a value
// into its range (for programs that set its properties), the tool refuses
// it and says so.
#include <array>
#include <string>
#include <string_view>

#include "cli/HelpText.h"
#include "tonegen/ToneGen.h"

struct Range {
  long long low, high;
  std::string_view unit;  // for messages; may be empty
};

// The component's own ranges, with their units.
inline constexpr Range kFrequencyRange{TToneGen::kFrequencyRange.low, TToneGen::kFrequencyRange.high, "Hz"};
inline constexpr Range kDurationRange{TToneGen::kDurationRange.low, TToneGen::kDurationRange.high, "milliseconds"};
// Envelope shares and sustain level, partial amplitudes, device volume.
inline constexpr Range kPercentRange{TToneGen::kPercentRange.low, TToneGen::kPercentRange.high, "percent"};
// tgSine .. tgNoise; the synthesis plays any larger ordinal as noise.
inline constexpr Range kWaveformRange{tgSine, tgNoise, ""};
// A row of the partial table.
inline constexpr Range kPartialRowRange{0, kPartialRows - 1, ""};
// A partial's frequency: a multiplier of the tone's or, with --hz, in Hz, up
// to the highest the tone takes. Finite: nan and infinities are refused.
inline constexpr Range kPartialFrequencyRange{0, kFrequencyRange.high, ""};

// "LOW..HIGH" in a line of the usage text.
constexpr HelpText operator<<(HelpText help, const Range& range) { return help << range.low << ".." << range.high; }
// "TEXTLOW..HIGH (DEFAULT)": an option's help with its range and default.
constexpr HelpText WithinDefault(const char* text, const Range& range, long long defaultValue) {
  return HelpText(text) << range << " (" << defaultValue << ")";
}

bool Contains(const Range& range, long long value);
bool Contains(const Range& range, double value);  // finite and within

// "LOW..HIGH"
std::string Bounds(const Range& range);
// "SHOWN is not within LOW..HIGH UNIT"
std::string NotWithin(std::string_view shown, const Range& range);

// Option values: each gives "" and the value, or the message for the text.
std::string ParseWhole(std::string_view text, const Range& range, long long& value);
std::string ParseDecimal(std::string_view text, const Range& range, float& value);
// The waveform names, in the order of TTGWave (the completions offer them).
inline constexpr std::array<std::string_view, tgNoise + 1> kWaveformNames = {"sine", "square", "triangle",
                                                                              "sawtooth", "noise"};
// sine, square, triangle, sawtooth, noise or an ordinal within 0..4.
std::string ParseWaveform(std::string_view text, TTGWave& wave);
