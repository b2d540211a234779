/*
 * Checks option texts against ranges and words the refusals. The parsers return an empty string
 * when the value is good and a message otherwise, and both number parsers go through Contains and
 * NotWithin, so limits and wording agree.
 */
#include "cli/Ranges.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "cli/Options.h"

bool Contains(const Range& range, long long value) { return range.low <= value && value <= range.high; }

bool Contains(const Range& range, double value) {
  return std::isfinite(value) && static_cast<double>(range.low) <= value && value <= static_cast<double>(range.high);
}

std::string Bounds(const Range& range) { return std::to_string(range.low) + ".." + std::to_string(range.high); }

std::string NotWithin(std::string_view shown, const Range& range) {
  std::string text(shown);
  text += " is not within " + Bounds(range);
  if (!range.unit.empty()) text.append(" ").append(range.unit);
  return text;
}

std::string ParseWhole(std::string_view text, const Range& range, long long& value) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character it cannot use, so "12x" leaves `end` short of the
  // text's end and is refused.
  const bool whole = !text.empty() && end == text.data() + text.size();
  if (whole && ec == std::errc() && Contains(range, value)) return {};
  // Digits too many for a long long are still a whole number: they get the range message, not the
  // one below.
  if (whole && (ec == std::errc() || ec == std::errc::result_out_of_range))
    return NotWithin(Quoted(Printable(text)), range);
  return Quoted(Printable(text)) + " is not a whole number";
}

std::string ParseDecimal(std::string_view text, const Range& range, float& value) {
  const std::string copy(text);  // strtof needs the terminating zero
  char* end = nullptr;
  // strtof would skip leading white space, so " 5" is turned away first.
  if (!copy.empty() && !std::isspace(static_cast<unsigned char>(copy.front()))) {
    value = std::strtof(copy.c_str(), &end);
    // strtof also reads "inf" and "nan" in full; Contains then refuses them as not finite. `value`
    // is written even when the text is refused.
    if (end == copy.c_str() + copy.size()) {
      if (Contains(range, static_cast<double>(value))) return {};
      return NotWithin(Quoted(Printable(text)), range);
    }
  }
  return Quoted(Printable(text)) + " is not a decimal number";
}

std::string ParseWaveform(std::string_view text, TTGWave& wave) {
  for (size_t i = 0; i < kWaveformNames.size(); ++i) {
    if (text == kWaveformNames[i]) {
      wave = static_cast<TTGWave>(i);
      return {};
    }
  }
  long long ordinal = 0;
  // "3" chooses the same waveform as "sawtooth". ParseWhole's own message is dropped, since the
  // one below names both forms.
  if (ParseWhole(text, kWaveformRange, ordinal).empty()) {
    wave = static_cast<TTGWave>(ordinal);
    return {};
  }
  return Quoted(Printable(text)) + " is not sine, square, triangle, sawtooth, noise or " + Bounds(kWaveformRange);
}
