#include "cli/Options.h"

#include <charconv>
#include <cstdio>

#include "component/ShownText.h"

std::optional<long long> ParseInteger(std::string_view text, long long min, long long max) {
  long long value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // A leading '+' or space fails in from_chars, overflow sets ec, and an end short of the text
  // catches leftovers, as in "12x".
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (value < min || value > max) return std::nullopt;
  return value;
}

std::string Printable(std::string_view text) { return component::PrintableText(text); }

void PrintOptions(std::span<const OptionText> options, std::FILE* out) {
  for (const auto& o : options) {
    std::string names = o.shortName != 0 ? std::string{'-', o.shortName, ',', ' '} : std::string(4, ' ');
    names += LongName(o.name);
    if (!o.argument.empty()) names.append(" ").append(o.argument);
    std::fprintf(out, "  %-30s %.*s\n", names.c_str(), static_cast<int>(o.help.size()), o.help.data());
  }
}
