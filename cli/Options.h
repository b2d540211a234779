#pragma once
// Command-line options as a table. Each entry names an option, says whether
// it takes a value, and applies it to the command's context; the parser
// accepts "--name VALUE", "--name=VALUE", "-x VALUE" and switches.
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>


// What the usage text shows of an option, whatever its command's context.
struct OptionText {
  std::string_view name;
  char shortName;
  std::string_view argument;
  std::string_view help;
};

template <typename Context>
struct Option {
  std::string_view name;      // long name, without "--"
  char shortName;             // 0 when there is none
  std::string_view argument;  // the value's placeholder; empty for a switch
  std::string_view help;
  // Applies the option; returns an error message, empty on success.
  std::string (*apply)(Context& context, std::string_view value);
};

// The text in single quotes, for messages.
inline std::string Quoted(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '\'';
  out.append(text);
  out += '\'';
  return out;
}

// The text for a one-line message, as every message shows a value: control
// characters as \xNN, long texts cut in the middle (component/ShownText.h).
std::string Printable(std::string_view text);

// "--name" of an option.
inline std::string LongName(std::string_view name) {
  std::string out = "--";
  out.append(name);
  return out;
}

// Parses args (the words after the command) into context, stopping at the
// first error, whose message it returns (empty when all went well).
template <typename Context>
std::string ParseOptions(std::span<const Option<Context>> table, std::span<char* const> args, Context& context) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string_view word = args[i];
    std::string_view name;
    std::optional<std::string_view> inlineValue;
    const Option<Context>* option = nullptr;
    if (word.starts_with("--") && word.size() > 2) {
      name = word.substr(2);
      if (const size_t eq = name.find('='); eq != std::string_view::npos) {
        inlineValue = name.substr(eq + 1);
        name = name.substr(0, eq);
      }
      for (const auto& o : table)
        if (o.name == name) option = &o;
    } else if (word.size() == 2 && word[0] == '-') {
      for (const auto& o : table)
        if (o.shortName != 0 && o.shortName == word[1]) option = &o;
    } else {
      return "unexpected argument " + Quoted(Printable(word));
    }
    if (option == nullptr) return "unknown option " + Quoted(Printable(word));
    const std::string shown = LongName(option->name);
    std::string_view value;
    if (option->argument.empty()) {
      if (inlineValue) return shown + " takes no value";
    } else if (inlineValue) {
      value = *inlineValue;
    } else if (i + 1 < args.size()) {
      value = args[++i];
    } else {
      return shown + " needs a value (" + std::string(option->argument) + ")";
    }
    if (std::string error = option->apply(context, value); !error.empty()) return shown + ": " + error;
  }
  return {};
}

// The shown part of each option of a table.
template <typename Context>
std::vector<OptionText> Texts(std::span<const Option<Context>> table) {
  std::vector<OptionText> texts;
  for (const auto& o : table) texts.push_back({o.name, o.shortName, o.argument, o.help});
  return texts;
}

// Writes one line per option: names, placeholder and help.
void PrintOptions(std::span<const OptionText> options, std::FILE* out);

// ---- Values ------------------------------------------------------------------

// A whole decimal number within min..max, or nothing.
std::optional<long long> ParseInteger(std::string_view text, long long min, long long max);
