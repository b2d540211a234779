#pragma once
// Command-line options as a table. Each entry names an option, says whether
// it takes a value, and applies it to the command's context; the parser
// reads them as getopt_long does (see ReadOptions).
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

// The options every command takes beside its own table's.
enum class StandardOption { kNone, kHelp, kVersion };
inline constexpr OptionText kHelpOption{"help", 'h', "", "print the usage text: every command and its options"};
inline constexpr OptionText kVersionOption{"version", 'V', "", "print the version"};

namespace option_words {

template <typename Entry>
bool TakesValue(const Entry& e) {
  return !std::string_view(e.argument).empty();
}

template <typename Entry>
std::string NeedsValue(const Entry& e) {
  return LongName(e.name) + " needs a value (" + std::string(std::string_view(e.argument)) + ")";
}

inline StandardOption StandardNamed(std::string_view name) {
  return name == kHelpOption.name ? StandardOption::kHelp
         : name == kVersionOption.name ? StandardOption::kVersion
                                       : StandardOption::kNone;
}

inline StandardOption StandardLettered(char letter) {
  return letter == kHelpOption.shortName ? StandardOption::kHelp
         : letter == kVersionOption.shortName ? StandardOption::kVersion
                                              : StandardOption::kNone;
}

// "--name", "--name=VALUE" or "--name VALUE" at args[i]; i moves past a value
// taken from the next word.
template <typename Entry, typename Each, typename Standard>
std::string ReadLong(std::span<const Entry> table, std::span<char* const> args, size_t& i, Each& each,
                     Standard& standard) {
  std::string_view name = std::string_view(args[i]).substr(2);
  std::optional<std::string_view> attached;
  if (const size_t eq = name.find('='); eq != std::string_view::npos) {
    attached = name.substr(eq + 1);
    name = name.substr(0, eq);
  }
  const Entry* option = nullptr;
  for (const auto& e : table)
    if (e.name == name) option = &e;
  if (option == nullptr) {
    const StandardOption which = StandardNamed(name);
    if (which == StandardOption::kNone) return "unknown option " + Quoted(Printable(LongName(name)));
    if (attached) return LongName(name) + " takes no value";
    return standard(which);
  }
  if (!TakesValue(*option)) return attached ? LongName(option->name) + " takes no value" : each(*option, {});
  if (attached) return each(*option, *attached);
  if (i + 1 >= args.size()) return NeedsValue(*option);
  return each(*option, std::string_view(args[++i]));
}

// "-x", "-xyz" (switches bundled), "-xVALUE" or "-x VALUE" at args[i].
template <typename Entry, typename Each, typename Standard>
std::string ReadShort(std::span<const Entry> table, std::span<char* const> args, size_t& i, Each& each,
                      Standard& standard) {
  const std::string_view word = args[i];
  for (size_t at = 1; at < word.size(); ++at) {
    const Entry* option = nullptr;
    for (const auto& e : table)
      if (e.shortName != 0 && e.shortName == word[at]) option = &e;
    std::string error;
    if (option == nullptr) {
      const StandardOption which = StandardLettered(word[at]);
      if (which == StandardOption::kNone) return "unknown option " + Quoted(Printable(std::string{'-', word[at]}));
      error = standard(which);
    } else if (!TakesValue(*option)) {
      error = each(*option, {});
    } else if (at + 1 < word.size()) {
      return each(*option, word.substr(at + 1));  // the rest of the word
    } else {
      if (i + 1 >= args.size()) return NeedsValue(*option);
      return each(*option, std::string_view(args[++i]));
    }
    if (!error.empty()) return error;
  }
  return {};
}

}  // namespace option_words

// Reads args (the words after the command) as options of `table`, whose
// entries have a name, a shortName and an argument (empty for a switch),
// as getopt_long reads them:
//
//   --name VALUE   --name=VALUE   -x VALUE   -xVALUE
//   --switch       -x             -xyz (switches bundled; the last letter
//                                       may take a value: -xyf440)
//
// A long name is matched whole, never by an abbreviation, so that an option
// added later cannot make a script's abbreviation ambiguous. Calls
// each(entry, value) for each option of the table in order, and
// standard(which) for -h, --help, -V and --version; stops at the first
// error, its own or one that a call returns, and returns it (empty when all
// went well).
template <typename Entry, typename Each, typename Standard>
std::string ReadOptions(std::span<const Entry> table, std::span<char* const> args, Each&& each,
                        Standard&& standard) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string_view word = args[i];
    std::string error;
    if (word.starts_with("--") && word.size() > 2)
      error = option_words::ReadLong(table, args, i, each, standard);
    else if (word.size() >= 2 && word[0] == '-' && word[1] != '-')
      error = option_words::ReadShort(table, args, i, each, standard);
    else
      error = "unexpected argument " + Quoted(Printable(word));
    if (!error.empty()) return error;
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
