/*
 * Writes manual page source in roff. Escape is the base: it turns plain text into roff that prints
 * literally, and the font, tag and macro argument helpers build on it. ManPage gathers everything
 * in one string, and paragraphOpen_ records whether text already stands under the current heading.
 * Item's tag and the input of Unfilled and Source are copied as they are, so callers must pass
 * finished roff there.
 */
#include "packaging/docgen/Roff.h"

#include <cctype>
#include <cstdio>

namespace roff {
namespace {

// The code point of the UTF-8 sequence at text[i], advancing i past it; a
// malformed byte stands for itself (U+FFFD would hide the fault in the page).
char32_t DecodeUtf8(std::string_view text, size_t& i) {
  const auto lead = static_cast<unsigned char>(text[i++]);
  // The lead byte tells how many bytes follow; a stray continuation byte (0x80 to 0xBF) counts as
  // none and returns its own value.
  const int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
  // The shifted mask keeps the lead byte's payload bits. For C3 A1 it is 0x1F, leaving 3; the next
  // byte adds 0x21, and 3 * 64 + 0x21 is 0xE1, the letter á.
  char32_t code = extra == 0 ? lead : lead & (0x3F >> extra);
  // The size test ends a sequence cut short at the end of the text without reading beyond it.
  for (int k = 0; k < extra && i < text.size(); ++k, ++i)
    code = (code << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
  return code;
}

// A macro argument: quoted, with its double quotes escaped.
std::string Argument(std::string_view text) {
  std::string out = "\"";
  // Quotes are replaced after Escape has run; done earlier, the backslash of \(dq would itself be
  // escaped and printed.
  for (const char c : Escape(text)) out += c == '"' ? std::string("\\(dq") : std::string(1, c);
  return out + "\"";
}

// One lower-case letter rules a word out, apart from the fixed word "options", and at least one
// capital is needed: ROW:NOTE passes, 16|8 does not.
bool IsPlaceholder(std::string_view word) {
  if (word == "options") return true;
  bool upper = false;
  for (const char c : word) {
    if (std::islower(static_cast<unsigned char>(c))) return false;
    upper = upper || std::isupper(static_cast<unsigned char>(c));
  }
  return upper;
}

}  // namespace

std::string Escape(std::string_view text) {
  std::string out;
  // Starts true because the result may itself open an output line. Elsewhere in a line the \&
  // changes nothing, having no width.
  bool lineStart = true;
  for (size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (lineStart && (c == '.' || c == '\'')) out += "\\&";  // would be a request
    lineStart = c == '\n';
    if (static_cast<unsigned char>(c) >= 0x80) {
      char escaped[16];
      // DecodeUtf8 moves i past the whole sequence, hence the continue before the step below. The
      // letter á becomes \[u00E1].
      std::snprintf(escaped, sizeof escaped, "\\[u%04X]", static_cast<unsigned>(DecodeUtf8(text, i)));
      out += escaped;
      continue;
    }
    // \e prints a backslash, and \- a minus sign, where a bare hyphen may be set as a typographic
    // one that fails when an option is copied.
    if (c == '\\') out += "\\e";
    else if (c == '-') out += "\\-";
    else out += c;
    ++i;
  }
  return out;
}

std::string Bold(std::string_view text) { return "\\fB" + Escape(text) + "\\fR"; }
std::string Italic(std::string_view text) { return "\\fI" + Escape(text) + "\\fR"; }

// For 'o', "output" and "FILE" the tag reads -o, --output FILE, with the names bold and the
// argument italic.
std::string OptionTag(char shortName, std::string_view name, std::string_view argument) {
  std::string tag;
  if (shortName != 0) tag = Bold(std::string{'-', shortName}) + ", ";
  tag += Bold("--" + std::string(name));
  if (!argument.empty()) tag += " " + Italic(argument);
  return tag;
}

std::string SynopsisLine(std::string_view program, std::string_view synopsis) {
  std::string line = Bold(program);
  bool first = true;
  for (size_t start = 0; start < synopsis.size();) {
    size_t end = synopsis.find(' ', start);
    if (end == std::string_view::npos) end = synopsis.size();
    std::string_view word = synopsis.substr(start, end - start);
    start = end + 1;
    // Repeated spaces produce empty words, which would otherwise widen the gaps.
    if (word.empty()) continue;
    // Brackets stay upright around what they enclose.
    std::string_view open, close;
    if (word.starts_with('[')) open = "[", word.remove_prefix(1);
    if (word.ends_with(']')) close = "]", word.remove_suffix(1);
    std::string shown;
    // In "play [--rate HZ] FILE", play is bold as the first word, --rate for its dash, and HZ and
    // FILE are italic as placeholders.
    if (word == "|") shown = "|";
    else if (first || word.starts_with('-')) shown = Bold(word);
    else if (IsPlaceholder(word)) shown = Italic(word);
    else shown = Escape(word);
    line += " " + std::string(open) + shown + std::string(close);
    first = false;
  }
  return line;
}

ManPage::ManPage(std::string_view name, int section, std::string_view date, std::string_view source,
                 std::string_view manual) {
  text_ = ".TH " + Argument(name) + " " + std::to_string(section) + " " + Argument(date) + " " + Argument(source) +
          " " + Argument(manual) + "\n";
}

void ManPage::Section(std::string_view title) {
  text_ += ".SH " + Argument(title) + "\n";
  // Text directly under a heading needs no .PP, so the next Paragraphs call starts without one.
  paragraphOpen_ = false;
}

void ManPage::Subsection(std::string_view title) {
  text_ += ".SS " + Argument(title) + "\n";
  paragraphOpen_ = false;
}

void ManPage::Paragraphs(std::string_view text) {
  while (text.ends_with('\n')) text.remove_suffix(1);
  // Text after an earlier block needs .PP, which also ends the hanging indent left by an Item.
  bool startParagraph = paragraphOpen_;
  for (size_t start = 0; start <= text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    start = end + 1;
    // Blank lines are only remembered, so several in a row still give one .PP.
    if (line.empty()) {
      startParagraph = true;
      continue;
    }
    if (startParagraph) text_ += ".PP\n";
    startParagraph = false;
    text_ += Escape(line) + "\n";
  }
  paragraphOpen_ = true;
}

void ManPage::Item(std::string_view tag, std::string_view text) {
  // .TP takes the next line as its tag, so the tag must fit on one line.
  text_ += ".TP\n" + std::string(tag) + "\n";
  while (text.ends_with('\n')) text.remove_suffix(1);
  text_ += Escape(text) + "\n";
  paragraphOpen_ = true;
}

void ManPage::Options(std::span<const OptionRow> options) {
  for (const OptionRow& o : options) Item(OptionTag(o.shortName, o.name, o.argument), o.help);
}

void ManPage::Unfilled(std::string_view roffLines) {
  // The lines passed in must end with a newline, or .fi would join the last one and not be read as
  // a request.
  text_ += ".nf\n" + std::string(roffLines) + ".fi\n";
  paragraphOpen_ = true;
}

void ManPage::Source(std::string_view roffLines) {
  text_ += roffLines;
  paragraphOpen_ = true;
}

}  // namespace roff
