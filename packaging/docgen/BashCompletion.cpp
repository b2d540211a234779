// The bash completion script: the commands, each command's options, and for
// an option's value a file name, a word from a list, or nothing.
#include "packaging/docgen/Completion.h"

namespace {

// The separator is added once out holds text, so none stands in front; an empty list gives an
// empty string.
std::string Join(const std::vector<std::string>& words, std::string_view separator) {
  std::string out;
  for (const std::string& w : words) out.append(out.empty() ? "" : separator).append(w);
  return out;
}

// A shortName of 0 means there is no short form. An option with 'o' and "output" yields -o and
// --output.
std::vector<std::string> Spellings(const OptionText& o) {
  std::vector<std::string> names;
  if (o.shortName != 0) names.push_back(std::string{'-', o.shortName});
  names.push_back("--" + std::string(o.name));
  return names;
}

// The case arms for the word before the cursor: what each option's value takes.
std::string ValueCases(const std::vector<OptionText>& options) {
  std::vector<std::string> files, any;
  std::string arms;
  for (const OptionText& o : options) {
    const OptionValue value = ValueOf(o);
    const auto names = Spellings(o);
    if (value.kind == OptionValue::kFile && !value.extension.empty()) {
      arms += "                " + Join(names, " | ") + ")\n" + "                    _filedir '" +
              std::string(value.extension) + "'\n" + "                    return\n" + "                    ;;\n";
      continue;
    }
    if (value.kind == OptionValue::kFile) files.insert(files.end(), names.begin(), names.end());
    if (value.kind == OptionValue::kAny) any.insert(any.end(), names.begin(), names.end());
    if (value.kind != OptionValue::kWords) continue;
    std::vector<std::string> words(value.words.begin(), value.words.end());
    arms += "                " + Join(names, " | ") + ")\n" +
            "                    COMPREPLY=($(compgen -W '" + Join(words, " ") + "' -- \"$cur\"))\n" +
            "                    return\n" + "                    ;;\n";
  }
  if (!files.empty())
    arms += "                " + Join(files, " | ") + ")\n                    _filedir\n" +
            "                    return\n                    ;;\n";
  if (!any.empty())
    arms += "                " + Join(any, " | ") + ")\n                    return\n                    ;;\n";
  return arms;
}

}  // namespace

std::string BashCompletion() {
  std::vector<std::string> commands;
  for (const Command& command : Commands()) commands.emplace_back(command.name);
  commands.insert(commands.end(), {"--help", "--version"});

  std::string script =
      "# bash completion for tonegen and tonegen-play                -*- shell-script -*-\n"
      "# Written at build time from the tool's command table.\n"
      "\n"
      "_tonegen()\n"
      "{\n"
      "    local cur prev words cword split\n"
      "    _init_completion -s || return\n"
      "\n"
      "    if ((cword == 1)); then\n"
      "        COMPREPLY=($(compgen -W '" + Join(commands, " ") + "' -- \"$cur\"))\n"
      "        return\n"
      "    fi\n"
      "    case ${words[1]} in\n";
  for (const Command& command : Commands()) {
    const std::vector<OptionText> options = AcceptedOptions(command);
    std::vector<std::string> names;
    for (const OptionText& o : options)
      for (const std::string& n : Spellings(o)) names.push_back(n);
    for (const OptionText& o : {kHelpOption, kVersionOption})
      for (const std::string& n : Spellings(o)) names.push_back(n);
    script += "        " + std::string(command.name) + ")\n" +
              "            case $prev in\n" + ValueCases(options) + "            esac\n" +
              "            $split && return\n" +
              "            COMPREPLY=($(compgen -W '" + Join(names, " ") + "' -- \"$cur\"))\n" +
              "            ;;\n";
  }
  script +=
      "    esac\n"
      "} &&\n"
      "    complete -F _tonegen tonegen tonegen-play\n";
  return script;
}
