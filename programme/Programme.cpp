#include "programme/Programme.h"

#include <algorithm>
#include <array>

#include "component/ShownText.h"
#include "component/Utf8.h"
#include "programme/BuiltinProgramme.h"

namespace {

constexpr std::string_view kBlanks = " \t";
// Indexed by TTGWave value: both lookup functions convert between position and enum, so the order
// must match the enum's.
constexpr std::array<std::string_view, 5> kWaveNames = {"sine", "square", "triangle", "sawtooth", "noise"};
constexpr int kMaxDecimals = 3;

std::string_view Trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// The words are views into text and are valid only as long as its characters are.
std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  for (size_t at = text.find_first_not_of(kBlanks); at != std::string_view::npos;
       at = text.find_first_not_of(kBlanks, at)) {
    const size_t end = std::min(text.find_first_of(kBlanks, at), text.size());
    words.push_back(text.substr(at, end - at));
    at = end;
  }
  return words;
}

bool IsDigits(std::string_view text) {
  // Refusing an empty run is what makes SplitDecimal reject "5." and ".5".
  if (text.empty()) return false;
  for (const char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// Digits as a number; the callers bound the length, so it cannot overflow.
int64_t Number(std::string_view digits) {
  int64_t value = 0;
  for (const char c : digits) value = value * 10 + (c - '0');
  return value;
}

// The frequencies a step may have, "LOW to HIGH": the tone's own.
std::string RangeText() {
  return std::to_string(TToneGen::kFrequencyRange.low) + " to " + std::to_string(TToneGen::kFrequencyRange.high);
}

// A word for a message, as every message shows a value.
std::string Shown(std::string_view word) { return component::ShownText(word); }

// Splits "WHOLE[.FRACTION]" (or a comma) into its two digit runs.
bool SplitDecimal(std::string_view text, std::string_view& whole, std::string_view& fraction) {
  const size_t point = text.find_first_of(".,");
  whole = text.substr(0, point);
  fraction = point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
  // Only the first separator splits, so "1.2.3" leaves "2.3" as the fraction and fails the digit
  // test.
  return IsDigits(whole) && (point == std::string_view::npos || IsDigits(fraction));
}

std::optional<std::string> ParseFrequency(std::string_view text, ProgrammeStep& step) {
  std::string_view whole, fraction;
  if (!SplitDecimal(text, whole, fraction)) return Shown(text) + " is not a frequency in Hz (such as 440 or 2479.5)";
  if (fraction.size() > kMaxDecimals) return "the frequency " + Shown(text) + " has more than three decimals";
  const std::string_view significant = whole.substr(std::min(whole.find_first_not_of('0'), whole.size()));
  const int64_t hertz = significant.size() > 5 ? 100000 : Number(significant);
  constexpr TToneGen::Range kRange = TToneGen::kFrequencyRange;
  const bool overTop =
      hertz > kRange.high || (hertz == kRange.high && fraction.find_first_not_of('0') != std::string_view::npos);
  if (hertz < kRange.low || overTop) return "the frequency " + Shown(text) + " is not within " + RangeText() + " Hz";
  step.hertz = static_cast<int16_t>(hertz);
  step.thousandths = 0;
  for (size_t i = 0; i < kMaxDecimals; ++i)
    step.thousandths = static_cast<int16_t>(step.thousandths * 10 + (i < fraction.size() ? fraction[i] - '0' : 0));
  step.frequency = std::string(significant);
  if (!fraction.empty()) step.frequency.append(".").append(fraction);
  return std::nullopt;
}

// The title after "title:": UTF-8 text without control characters, which
// would reach the terminal that shows it.
std::optional<std::string> CheckTitle(std::string_view title) {
  if (title.empty()) return "the title is empty";
  for (size_t i = 0; i < title.size();) {
    const size_t length = component::Utf8SequenceLength(title.substr(i));
    if (length == 0) return "the title is not UTF-8 text";
    if (component::IsControlCharacter(title.substr(i, length))) return "the title holds a control character";
    i += length;
  }
  return std::nullopt;
}

std::optional<std::string> ReadStep(std::string_view line, ProgrammeStep& step) {
  const std::vector<std::string_view> words = Words(line);
  // words[0] exists because ReadProgramme skips lines that are empty after Content.
  if (auto error = ParseFrequency(words[0], step)) return error;
  size_t next = 1;
  // Minutes are optional, so a waveform name in second place, as in "440 sine", skips them.
  if (next < words.size() && !WaveformFromName(words[next])) {
    int64_t ms = 0;
    if (auto error = ParseMinutes(words[next], ms)) {
      // A word that starts with a digit was meant as minutes and keeps that specific reason;
      // another word could have been either, so the message names both.
      const bool numeric = words[next].find_first_of("0123456789") == 0;
      if (numeric) return error;
      return Shown(words[next]) + " is not a number of minutes nor a waveform (sine, square, triangle, sawtooth or noise)";
    }
    step.minutes = words[next++];
    step.milliseconds = ms;
  }
  if (next < words.size()) {
    step.waveform = WaveformFromName(words[next]);
    if (!step.waveform)
      return Shown(words[next]) + " is not a waveform (sine, square, triangle, sawtooth or noise)";
    ++next;
  }
  if (next < words.size()) return "unexpected " + Shown(words[next]) + " after the step's frequency, minutes and waveform";
  return std::nullopt;
}

// The line without its comment, its line end and surrounding blanks.
std::string_view Content(std::string_view line) {
  // The carriage return of a CRLF line goes first, as kBlanks does not include it. A '#' cuts the
  // line wherever it stands, even within a title.
  if (line.ends_with('\r')) line.remove_suffix(1);
  return Trimmed(line.substr(0, line.find('#')));
}

}  // namespace

std::optional<std::string> ParseMinutes(std::string_view text, int64_t& milliseconds) {
  std::string_view whole, fraction;
  if (!SplitDecimal(text, whole, fraction)) return Shown(text) + " is not a number of minutes (such as 3 or 0.5)";
  if (fraction.size() > 9) return "the minutes " + Shown(text) + " have more than nine decimals";
  const std::string_view significant = whole.substr(std::min(whole.find_first_not_of('0'), whole.size()));
  // Over six digits becomes one more than the maximum, so the limit check below refuses it and
  // Number stays within its range.
  const int64_t minutes = significant.size() > 6 ? kMaxStepMinutes + 1 : Number(significant);
  int64_t scale = 1;
  for (size_t i = 0; i < fraction.size(); ++i) scale *= 10;
  // Rounds half up in integers by doubling both sides: "0.5" gives (5 * 60000 * 2 + 10) / 20 =
  // 30000. With at most nine decimals the product fits in 64 bits.
  const int64_t part = fraction.empty() ? 0 : (Number(fraction) * kMillisecondsPerMinute * 2 + scale) / (scale * 2);
  const int64_t ms = minutes * kMillisecondsPerMinute + part;
  if (ms > kMaxStepMinutes * kMillisecondsPerMinute)
    return "the minutes " + Shown(text) + " are not within 0 to " + std::to_string(kMaxStepMinutes);
  // A length of 0 means waiting for a key, so a tiny length such as "0.000001" must not round down
  // into it.
  if (ms == 0 && fraction.find_first_not_of('0') != std::string_view::npos)
    return "the minutes " + Shown(text) + " come to less than a millisecond";
  milliseconds = ms;
  return std::nullopt;
}

std::string_view WaveformName(TTGWave wave) {
  // A value beyond the table is named as noise instead of reading past its end.
  return wave < kWaveNames.size() ? kWaveNames[wave] : kWaveNames[tgNoise];
}

std::optional<TTGWave> WaveformFromName(std::string_view name) {
  for (size_t i = 0; i < kWaveNames.size(); ++i)
    if (name == kWaveNames[i]) return static_cast<TTGWave>(i);
  return std::nullopt;
}

Programme BuiltinProgramme() {
  Programme programme{"Orvanta built-in programme", {}};
  for (const BuiltinStep& builtin : kBuiltinSteps) {
    // The dialog's text less " Hz.", with a decimal point for its comma.
    std::string nominal(builtin.dialog);
    nominal.resize(nominal.find(' '));
    if (const size_t comma = nominal.find(','); comma != std::string::npos) nominal[comma] = '.';
    programme.steps.push_back({nominal, builtin.frequency, {}, {}, {}, 0});  // whole hertz, as the window plays them
  }
  return programme;
}

std::optional<ProgrammeError> ReadProgramme(std::string_view text, Programme& programme) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);  // a byte-order mark
  // Filled separately and moved out only at the end, so the caller's programme is untouched when
  // an error is returned.
  Programme read;
  bool titled = false;
  int number = 0;
  for (size_t start = 0; start < text.size();) {
    const size_t end = std::min(text.find('\n', start), text.size());
    const std::string_view line = Content(text.substr(start, end - start));
    // Counted before blank and comment lines are skipped, so reported numbers match the file.
    ++number;
    start = end + 1;
    if (line.empty()) continue;
    if (!titled) {
      if (!line.starts_with("title:")) return ProgrammeError{number, "expected the title first, as 'title: NAME'"};
      std::string title(Trimmed(line.substr(6)));
      // CheckTitle refuses tabs as control characters, so those inside a title become blanks
      // first.
      for (char& c : title)
        if (c == '\t') c = ' ';
      if (auto error = CheckTitle(title)) return ProgrammeError{number, *error};
      read.title = std::move(title);
      titled = true;
      continue;
    }
    if (line.starts_with("title:")) return ProgrammeError{number, "a second title"};
    // Tested before the line is parsed, so step 1000 gets this message even if it is malformed.
    if (read.steps.size() == kMaxProgrammeSteps)
      return ProgrammeError{number, "more than " + std::to_string(kMaxProgrammeSteps) + " steps"};
    ProgrammeStep step;
    if (auto error = ReadStep(line, step)) return ProgrammeError{number, *error};
    read.steps.push_back(std::move(step));
  }
  number = std::max(number, 1);  // an empty file has one empty line
  if (!titled) return ProgrammeError{number, "no title: a programme file starts with 'title: NAME'"};
  if (read.steps.empty()) return ProgrammeError{number, "no steps after the title"};
  programme = std::move(read);
  return std::nullopt;
}

std::string WriteProgramme(const Programme& programme) {
  std::string text =
      "# A programme file (save it as NAME.orvanta: orvanta NAME.orvanta and\n"
      "# tonegen programme --programme NAME.orvanta play it): the title, then one\n"
      "# step a line,\n"
      "#   FREQUENCY [MINUTES] [WAVEFORM]\n"
      "# FREQUENCY in Hz, " + RangeText() + ", up to three decimals, which sound too.\n"
      "# MINUTES 0 to " + std::to_string(kMaxStepMinutes) + " (0 waits for a key); WAVEFORM sine, square,\n"
      "# triangle, sawtooth or noise. A step without them takes the player's.\n";
  text += "title: " + programme.title + "\n";
  for (const ProgrammeStep& step : programme.steps) {
    text += step.frequency;
    if (step.milliseconds) text += " " + step.minutes;
    if (step.waveform) text.append(" ").append(WaveformName(*step.waveform));
    text += "\n";
  }
  return text;
}

namespace {

// The nominal frequency with the decimal comma the window writes.
std::string WithComma(const ProgrammeStep& step) {
  std::string text = step.frequency;
  if (const size_t point = text.find('.'); point != std::string::npos) text[point] = ',';
  return text;
}

}  // namespace

std::string DialogText(const ProgrammeStep& step) { return WithComma(step) + " Hz."; }

std::string StatusText(const ProgrammeStep& step) { return "Generált frekvencia: " + WithComma(step) + "HZ"; }
