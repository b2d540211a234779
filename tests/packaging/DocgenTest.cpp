// The build-time writers of the man pages and completions: roff escaping
// (a help text must never turn into a request or lose a character), the
// synopsis fonts, paragraphs, and what a completion offers for a value.
#include <gtest/gtest.h>

#include <string>

#include "cli/Ranges.h"
#include "packaging/docgen/Completion.h"
#include "packaging/docgen/Roff.h"

namespace {

// A period or quote at the start of a line would make roff read a request, so it gets \& in front
// there and stays bare elsewhere. Characters beyond ASCII become \[uXXXX] with at least four
// hexadecimal digits: the bytes C3 A1 give u00E1, F0 9F 8E B5 give u1F3B5.
TEST(Roff, EscapesWhatRoffWouldReadOtherwise) {
  const struct {
    const char* name;
    std::string text, roff;
  } cases[] = {
      {"hyphen is a minus", "--load a-b", "\\-\\-load a\\-b"},
      {"backslash", "C:\\x", "C:\\ex"},
      {"period opening a line", ".wav files", "\\&.wav files"},
      {"quote opening a later line", "a\n'b'", "a\n\\&'b'"},
      {"period inside a line", "a. b.", "a. b."},
      {"two-byte UTF-8", "generálás", "gener\\[u00E1]l\\[u00E1]s"},
      {"three-byte UTF-8", "a\xE2\x80\x93" "b", "a\\[u2013]b"},
      {"four-byte UTF-8", "\xF0\x9F\x8E\xB5", "\\[u1F3B5]"},
  };
  for (const auto& c : cases) EXPECT_EQ(roff::Escape(c.text), c.roff) << c.name;
}

TEST(Roff, SynopsisAndOptionFonts) {
  // Words to be typed as they stand come out bold, FILE and the word in brackets italic, while the
  // brackets and the bar keep the roman font.
  EXPECT_EQ(roff::SynopsisLine("tonegen", "render -o FILE [options]"),
            "\\fBtonegen\\fR \\fBrender\\fR \\fB\\-o\\fR \\fIFILE\\fR [\\fIoptions\\fR]");
  EXPECT_EQ(roff::SynopsisLine("tonegen", "--help | --version"),
            "\\fBtonegen\\fR \\fB\\-\\-help\\fR | \\fB\\-\\-version\\fR");
  EXPECT_EQ(roff::SynopsisLine("orvanta", ""), "\\fBorvanta\\fR");
  EXPECT_EQ(roff::OptionTag('o', "output", "FILE"), "\\fB\\-o\\fR, \\fB\\-\\-output\\fR \\fIFILE\\fR");
  // A short name of 0 leaves out the short form, and an empty value name leaves out the argument.
  EXPECT_EQ(roff::OptionTag(0, "stereo", ""), "\\fB\\-\\-stereo\\fR");
}

TEST(Roff, ParagraphsAndHeadings) {
  // A bare quote inside a quoted heading argument would end it early, so the source text's quotes
  // must come out as \(dq.
  roff::ManPage page("T", 1, "2026-01-02", "Src \"1\"", "Manual");
  page.Section("NAME");
  // The blank line inside this text starts a new paragraph with .PP, as does a second Paragraphs
  // call further down; the first paragraph after a heading gets no .PP.
  page.Paragraphs("first\nstill first\n\n.second\n");
  page.Subsection("Sub");
  page.Paragraphs("third");
  page.Paragraphs("fourth");
  EXPECT_EQ(page.Text(),
            ".TH \"T\" 1 \"2026\\-01\\-02\" \"Src \\(dq1\\(dq\" \"Manual\"\n"
            ".SH \"NAME\"\nfirst\nstill first\n.PP\n\\&.second\n"
            ".SS \"Sub\"\nthird\n.PP\nfourth\n");
}

// The value's name decides what is offered, and for NAME|ORDINAL the option's name as well:
// waveform lists kWaveformNames, mode offers nothing. Alternatives such as 16|8 are offered as
// written, but the empty one in a||b turns the whole value into kAny.
TEST(Completion, WhatAnOptionValueTakes) {
  const struct {
    OptionText option;
    OptionValue::Kind kind;
    std::vector<std::string_view> words;
  } cases[] = {
      {{"stereo", 0, "", ""}, OptionValue::kNone, {}},
      {{"output", 'o', "FILE", ""}, OptionValue::kFile, {}},
      {{"export", 0, "WAVFILE", ""}, OptionValue::kFile, {}},
      {{"bits", 0, "16|8", ""}, OptionValue::kWords, {"16", "8"}},
      {{"waveform", 0, "NAME|ORDINAL", ""}, OptionValue::kWords, {kWaveformNames.begin(), kWaveformNames.end()}},
      {{"mode", 0, "NAME|ORDINAL", ""}, OptionValue::kAny, {}},
      {{"am-note", 0, "ROW:NOTE", ""}, OptionValue::kAny, {}},
      {{"frequency", 0, "HZ", ""}, OptionValue::kAny, {}},
      {{"odd", 0, "a||b", ""}, OptionValue::kAny, {}},
  };
  for (const auto& c : cases) {
    const OptionValue value = ValueOf(c.option);
    EXPECT_EQ(value.kind, c.kind) << c.option.name;
    EXPECT_EQ(value.words, c.words) << c.option.name;
  }
}

}  // namespace
