// The zsh completion function: each command's options as _arguments descriptions,
// with the help text shown beside each, and for an option's value a file
// name, a word from a list, or nothing.
#include "packaging/docgen/Completion.h"

namespace {

// Text inside single quotes.
std::string ShellQuoted(std::string_view text) {
  std::string out = "'";
  for (const char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Text for an option description's [description] or :message: field.
std::string Field(std::string_view text, bool message) {
  std::string out;
  for (const char c : text) {
    if (c == '\\' || c == ']' || c == '[' || (message && c == ':')) out += '\\';
    out += c;
  }
  return out;
}

std::string OptionDescription(const OptionText& o) {
  const OptionValue value = ValueOf(o);
  const bool takesValue = value.kind != OptionValue::kNone;
  // Options may be given again (the last one counts, or they add up).
  std::string names = "*--" + std::string(o.name) + (takesValue ? "=" : "");
  if (o.shortName != 0) names = "*{-" + std::string(1, o.shortName) + (takesValue ? "+" : "") + "," + names.substr(1) + "}";
  std::string described = "[" + Field(o.help, false) + "]";
  if (takesValue) {
    described += ":" + Field(o.argument, true) + ":";
    if (value.kind == OptionValue::kFile)
      described += value.extension.empty() ? std::string("_files") : "_files -g \"*." + std::string(value.extension) + "\"";
    if (value.kind == OptionValue::kWords) {
      described += "(";
      for (size_t i = 0; i < value.words.size(); ++i) described.append(i == 0 ? "" : " ").append(value.words[i]);
      described += ")";
    }
    if (value.kind == OptionValue::kAny) described += " ";
  }
  // A short name goes outside the quotes, for zsh's brace expansion.
  if (o.shortName != 0) return "'*'" + names.substr(1) + ShellQuoted(described);
  return ShellQuoted(names + described);
}

// The command's about text up to its first stop, without its own name.
std::string Summary(const Command& command) {
  std::string_view text = command.about;
  if (text.starts_with(command.name)) text.remove_prefix(command.name.size() + 1);
  text = text.substr(0, text.find_first_of(".;:"));
  std::string out;
  for (const char c : text) out += c == '\n' ? ' ' : c;
  return out;
}

}  // namespace

std::string ZshCompletion() {
  std::string script =
      "#compdef tonegen tonegen-play\n"
      "# zsh completion for tonegen and tonegen-play.\n"
      "# Written at build time from the tool's command table.\n"
      "\n"
      "_tonegen() {\n"
      "  local -a commands=(\n";
  for (const Command& command : Commands())
    script += "    " + ShellQuoted(Field(command.name, true) + ":" + Summary(command)) + "\n";
  script +=
      "    '--help:print the usage text'\n"
      "    '--version:print the version'\n"
      "  )\n"
      "  if (( CURRENT == 2 )); then\n"
      "    _describe -t commands 'tonegen command' commands\n"
      "    return\n"
      "  fi\n"
      "  local command=$words[2]\n"
      "  shift words\n"
      "  (( CURRENT-- ))\n"
      "  case $command in\n";
  for (const Command& command : Commands()) {
    script += "    " + std::string(command.name) + ")\n      _arguments -S \\\n";
    for (const OptionText& o : AcceptedOptions(command)) script += "        " + OptionDescription(o) + " \\\n";
    script += "        '(- *)'{-h,--help}'[print the usage text]' \\\n";
    script += "        '(- *)'{-V,--version}'[print the version]'\n      ;;\n";
  }
  script +=
      "  esac\n"
      "}\n"
      "\n"
      "_tonegen \"$@\"\n";
  return script;
}
