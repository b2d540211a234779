#pragma once
// A programme: a title and its steps, each a frequency with, if it says so,
// its own length and waveform (the player's defaults apply to the rest).
//
// A programme file holds one as plain text (UTF-8):
//
//   # A comment runs from '#' to the end of the line.
//   title: Evening programme
//   9918                 a step of 9918 Hz, the default length and waveform
//   2479.5  5            2479,5 Hz for 5 minutes
//   152.2   0.5  sine    half a minute of a sine wave
//   440     sine         the default length, as a sine wave
//
// The first line that is not blank gives the title, each later one a step:
// FREQUENCY [MINUTES] [WAVEFORM], separated by blanks or tabs.
//   FREQUENCY  20 to 20000 Hz, with up to three decimals after a point or a
//              comma; the decimals sound too (the built-in programme's
//              steps, which are not read from a file, sound whole hertz).
//   MINUTES    0 to 35791, decimals allowed (rounded to the millisecond);
//              0 waits for a key.
//   WAVEFORM   sine, square, triangle, sawtooth or noise.
// A file holds 1 to 999 steps. Anything else is an error that names the
// line and the reason.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tonegen/ToneGen.h"

struct ProgrammeStep {
  std::string frequency;  // nominal Hz as written, with a decimal point ("2479.5")
  int16_t hertz = 0;      // the whole hertz of the generator's Frequency
  std::string minutes;    // the step's own length as written; empty when it has none
  std::optional<int64_t> milliseconds;  // that length
  std::optional<TTGWave> waveform;      // the step's own waveform
  int16_t thousandths = 0;  // sounded above `hertz`: a file's "880.5" is 500, the built-in steps' 0

  bool operator==(const ProgrammeStep&) const = default;
};

struct Programme {
  std::string title;
  std::vector<ProgrammeStep> steps;
};

constexpr int kMaxProgrammeSteps = 999;
// The longest step the window's timer can count, in minutes.
constexpr int64_t kMaxStepMinutes = 35791;
constexpr int64_t kMillisecondsPerMinute = 60000;

// The window's twenty steps, with no length or waveform of their own.
Programme BuiltinProgramme();

// Where a programme file goes wrong: its line (from 1) and why.
struct ProgrammeError {
  int line = 0;
  std::string reason;
};

// Reads a programme file's text into `programme`; nothing when it is good.
std::optional<ProgrammeError> ReadProgramme(std::string_view text, Programme& programme);

// The programme as a programme file, opening with comments on the format.
std::string WriteProgramme(const Programme& programme);

// The step's frequency as the progress dialog writes it: "2479,5 Hz.".
std::string DialogText(const ProgrammeStep& step);
// The step as the main window's status label names it while it plays:
// "Generált frekvencia: 2479,5HZ" (no blank before the capital "HZ").
std::string StatusText(const ProgrammeStep& step);

// A length in minutes (0 to 35791, decimals allowed) as milliseconds, rounded
// to the nearest; on failure the reason, and `milliseconds` is untouched.
std::optional<std::string> ParseMinutes(std::string_view text, int64_t& milliseconds);

// The waveform's name (sine, square, triangle, sawtooth, noise).
std::string_view WaveformName(TTGWave wave);
std::optional<TTGWave> WaveformFromName(std::string_view name);
