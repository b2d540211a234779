#include "packaging/docgen/Completion.h"

#include <cctype>

#include "cli/Ranges.h"
#include "cli/ToneOptions.h"

std::vector<OptionText> AcceptedOptions(const Command& command) {
  std::vector<OptionText> options = command.options();
  if (command.shapesTone)
    for (const OptionText& o : Texts(ToneOptions())) options.push_back(o);
  return options;
}

OptionValue ValueOf(const OptionText& option) {
  const std::string_view argument = option.argument;
  if (argument.empty()) return {OptionValue::kNone, {}};
  if (argument.ends_with("FILE")) return {OptionValue::kFile, {}, option.name == "programme" ? "orvanta" : ""};
  if (option.name == "waveform") return {OptionValue::kWords, {kWaveformNames.begin(), kWaveformNames.end()}};
  std::vector<std::string_view> words;
  for (size_t start = 0; start <= argument.size();) {
    size_t end = argument.find('|', start);
    if (end == std::string_view::npos) end = argument.size();
    const std::string_view word = argument.substr(start, end - start);
    start = end + 1;
    if (word.empty()) return {OptionValue::kAny, {}};
    for (const char c : word)
      if (!std::islower(static_cast<unsigned char>(c)) && !std::isdigit(static_cast<unsigned char>(c)))
        return {OptionValue::kAny, {}};  // a placeholder (HZ, ROW:NOTE), not a literal
    words.push_back(word);
  }
  if (words.size() < 2) return {OptionValue::kAny, {}};
  return {OptionValue::kWords, words};
}
