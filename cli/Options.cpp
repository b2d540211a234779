#include "cli/Options.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cstdlib>

std::optional<long long> ParseInteger(std::string_view text, long long min, long long max) {
  long long value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (value < min || value > max) return std::nullopt;
  return value;
}

std::optional<int16_t> ParseSaturatedInt16(std::string_view text) {
  long long value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || end != text.data() + text.size()) return std::nullopt;
  if (ec == std::errc::result_out_of_range) value = text.starts_with('-') ? -32768 : 32767;
  else if (ec != std::errc()) return std::nullopt;
  if (value < -32768) value = -32768;
  if (value > 32767) value = 32767;
  return static_cast<int16_t>(value);
}

std::optional<TTGWave> ParseWaveform(std::string_view text) {
  static constexpr std::array<std::string_view, 5> kNames = {"sine", "square", "triangle", "sawtooth", "noise"};
  for (size_t i = 0; i < kNames.size(); ++i)
    if (text == kNames[i]) return static_cast<TTGWave>(i);
  if (const auto ordinal = ParseInteger(text, 0, 255)) return static_cast<TTGWave>(*ordinal);
  return std::nullopt;
}

std::optional<float> ParseSingle(std::string_view text) {
  const std::string copy(text);  // strtof needs the terminating zero
  if (copy.empty() || std::isspace(static_cast<unsigned char>(copy.front()))) return std::nullopt;
  char* end = nullptr;
  const float value = std::strtof(copy.c_str(), &end);
  if (end != copy.c_str() + copy.size()) return std::nullopt;
  return value;  // out of range: strtof gives infinity or zero, stored as such
}

void PrintOptions(std::span<const OptionText> options, std::FILE* out) {
  for (const auto& o : options) {
    std::string names = o.shortName != 0 ? std::string{'-', o.shortName, ',', ' '} : std::string(4, ' ');
    names += LongName(o.name);
    if (!o.argument.empty()) names.append(" ").append(o.argument);
    std::fprintf(out, "  %-30s %.*s\n", names.c_str(), static_cast<int>(o.help.size()), o.help.data());
  }
}
