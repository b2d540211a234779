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

// The text for a one-line message: control bytes as \xNN, texts longer than
// shown bytes cut.
std::string Printable(std::string_view text, size_t shown = 60);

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
  const auto takesValue = [](const Entry& e) { return !std::string_view(e.argument).empty(); };
  const auto needsValue = [](const Entry& e) {
    return LongName(e.name) + " needs a value (" + std::string(std::string_view(e.argument)) + ")";
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string_view word = args[i];
    if (word.starts_with("--") && word.size() > 2) {
      std::string_view name = word.substr(2);
      std::optional<std::string_view> attached;
      if (const size_t eq = name.find('='); eq != std::string_view::npos) {
        attached = name.substr(eq + 1);
        name = name.substr(0, eq);
      }
      const Entry* option = nullptr;
      for (const auto& e : table)
        if (e.name == name) option = &e;
      if (option == nullptr) {
        const StandardOption which = name == kHelpOption.name      ? StandardOption::kHelp
                                     : name == kVersionOption.name ? StandardOption::kVersion
                                                                   : StandardOption::kNone;
        if (which == StandardOption::kNone) return "unknown option " + Quoted(Printable(LongName(name)));
        if (attached) return LongName(name) + " takes no value";
        if (std::string error = standard(which); !error.empty()) return error;
        continue;
      }
      std::string_view value;
      if (!takesValue(*option)) {
        if (attached) return LongName(option->name) + " takes no value";
      } else if (attached) {
        value = *attached;
      } else if (i + 1 < args.size()) {
        value = args[++i];
      } else {
        return needsValue(*option);
      }
      if (std::string error = each(*option, value); !error.empty()) return error;
    } else if (word.size() >= 2 && word[0] == '-' && word[1] != '-') {
      for (size_t at = 1; at < word.size(); ++at) {
        const Entry* option = nullptr;
        for (const auto& e : table)
          if (e.shortName != 0 && e.shortName == word[at]) option = &e;
        if (option == nullptr) {
          const StandardOption which = word[at] == kHelpOption.shortName      ? StandardOption::kHelp
                                       : word[at] == kVersionOption.shortName ? StandardOption::kVersion
                                                                              : StandardOption::kNone;
          if (which == StandardOption::kNone) return "unknown option " + Quoted(Printable(std::string{'-', word[at]}));
          if (std::string error = standard(which); !error.empty()) return error;
          continue;
        }
        if (!takesValue(*option)) {
          if (std::string error = each(*option, std::string_view()); !error.empty()) return error;
          continue;
        }
        std::string_view value;
        if (at + 1 < word.size())
          value = word.substr(at + 1);
        else if (i + 1 < args.size())
          value = args[++i];
        else
          return needsValue(*option);
        if (std::string error = each(*option, value); !error.empty()) return error;
        break;  // the rest of the word was the value
      }
    } else {
      return "unexpected argument " + Quoted(Printable(word));
    }
  }
  return {};
}

// Parses args into context, stopping at the first error, whose message it
// returns (empty when all went well); "--name: " starts a value's error,
// however the option was spelt. -h and -V are left to AskedFor. An option
// given again is applied again: a setting takes the last value given, and
// the options that add up (--partial, --note, --am-note) add each one.
template <typename Context>
std::string ParseOptions(std::span<const Option<Context>> table, std::span<char* const> args, Context& context) {
  return ReadOptions(
      table, args,
      [&context](const Option<Context>& option, std::string_view value) {
        std::string error = option.apply(context, value);
        return error.empty() ? error : LongName(option.name) + ": " + error;
      },
      [](StandardOption) { return std::string(); });
}

// Whether args ask for the usage text or the version: the first of -h,
// --help, -V and --version among the options, read as ParseOptions reads
// them (a value such as "-o -h" asks for nothing), up to a word it cannot
// read.
template <typename Entry>
StandardOption AskedFor(std::span<const Entry> table, std::span<char* const> args) {
  StandardOption asked = StandardOption::kNone;
  ReadOptions(
      table, args, [](const Entry&, std::string_view) { return std::string(); },
      [&asked](StandardOption which) {
        asked = which;
        return std::string("stop");
      });
  return asked;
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
