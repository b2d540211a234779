#pragma once
// Writing man pages: plain text escaped for roff, and the few man(7) requests
// the pages use. Every hyphen is written as \- so that options copied from the
// rendered page are typed as options; anything beyond ASCII as a \[uXXXX]
// escape, so the pages need no input encoding.
#include <span>
#include <string>
#include <string_view>

namespace roff {

// Plain text (lines, with no requests) as roff source.
std::string Escape(std::string_view text);
std::string Bold(std::string_view text);
std::string Italic(std::string_view text);

// "-o, --output FILE" in the usual fonts: names bold, the value italic.
std::string OptionTag(char shortName, std::string_view name, std::string_view argument);

// One synopsis line: the program and command name bold, options bold,
// placeholders (FILE, [options]) italic, the rest as it stands.
std::string SynopsisLine(std::string_view program, std::string_view synopsis);

// One option as the usage texts show it.
struct OptionRow {
  char shortName;  // 0 when there is none
  std::string_view name, argument, help;
};

class ManPage {
 public:
  // .TH NAME SECTION DATE SOURCE MANUAL
  ManPage(std::string_view name, int section, std::string_view date, std::string_view source,
          std::string_view manual);

  void Section(std::string_view title);     // .SH
  void Subsection(std::string_view title);  // .SS
  // Plain text; a blank line starts a new paragraph.
  void Paragraphs(std::string_view text);
  // A tagged paragraph (.TP): tag is roff source, text plain.
  void Item(std::string_view tag, std::string_view text);
  // One tagged paragraph per option.
  void Options(std::span<const OptionRow> options);
  // Lines of roff source kept as they are (.nf ... .fi).
  void Unfilled(std::string_view roffLines);
  // Roff source, added as it is: one or more whole lines.
  void Source(std::string_view roffLines);

  const std::string& Text() const { return text_; }

 private:
  std::string text_;
  bool paragraphOpen_ = false;  // text since the last heading: the next paragraph needs .PP
};

}  // namespace roff
