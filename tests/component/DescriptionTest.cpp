#include "component/Description.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <bit>
#include <cmath>
#include <limits>
#include <random>

using namespace component;

namespace {

// Written exactly as the formatter prints it, because one test compares the two byte for byte,
// down to the two blanks ending the caption. The line numbers 8, 9 and 12 expected below count
// from the first line here, so inserting a line moves them.
const char kForm[] =
    "object Form1: TForm1\n"
    "  Left = 375\n"
    "  Caption = \"Ingyenes frekvencia generátor Orvanta  \"\n"
    "  Font.Style = [fsBold]\n"
    "  Items = (\n"
    "    \"Négyszög (alapértelmezett)\"\n"
    "    \"Szinusz\")\n"
    "  OnClick = Button5Click\n"
    "  object ToneGen1: TToneGen\n"
    "    Duration = 3000\n"
    "    AMFrequency = 0.5\n"
    "    AMArrayData = {07000000 00000000}\n"
    "  end\n"
    "end\n";

// Values compared bit for bit (NaN payloads aside: the text keeps only its sign).
bool SameValue(const Value& a, const Value& b) {
  // Keeps the integer 1 and the float 1.0 apart: they sit in different variant alternatives.
  if (a.index() != b.index()) return false;
  if (const auto* d = std::get_if<double>(&a)) {
    const double e = std::get<double>(b);
    if (std::isnan(*d)) return std::isnan(e) && std::signbit(*d) == std::signbit(e);
    // Plain == would call 0.0 and -0.0 equal and so hide a lost sign.
    return std::bit_cast<uint64_t>(*d) == std::bit_cast<uint64_t>(e);
  }
  return a == b;
}

// Walks both trees in step, so order counts. Line numbers are not compared: trees built in code
// carry 0 while parsed ones carry real lines. The size checks are ASSERTs because the loops index
// b by a's size; a failed one ends this call, not the caller's.
void ExpectSameTree(const ObjectEntry& a, const ObjectEntry& b) {
  EXPECT_EQ(a.name, b.name);
  EXPECT_EQ(a.className, b.className);
  ASSERT_EQ(a.properties.size(), b.properties.size()) << a.name;
  for (size_t i = 0; i < a.properties.size(); ++i) {
    EXPECT_EQ(a.properties[i].name, b.properties[i].name);
    EXPECT_TRUE(SameValue(a.properties[i].value, b.properties[i].value)) << a.properties[i].name;
  }
  ASSERT_EQ(a.children.size(), b.children.size()) << a.name;
  for (size_t i = 0; i < a.children.size(); ++i) ExpectSameTree(a.children[i], b.children[i]);
}

TEST(DescriptionTest, ReadsAFormWithItsNestedComponent) {
  const ObjectEntry form = ParseDescription(kForm);
  EXPECT_EQ(form.name, "Form1");
  EXPECT_EQ(form.className, "TForm1");
  ASSERT_EQ(form.properties.size(), 5u);
  EXPECT_EQ(form.properties[0].name, "Left");
  EXPECT_EQ(std::get<int64_t>(form.properties[0].value), 375);
  EXPECT_EQ(std::get<std::string>(form.properties[1].value), "Ingyenes frekvencia generátor Orvanta  ");
  EXPECT_EQ(form.properties[2].name, "Font.Style");
  EXPECT_EQ(std::get<IdentifierSet>(form.properties[2].value), IdentifierSet{"fsBold"});
  EXPECT_EQ(std::get<StringList>(form.properties[3].value),
            (StringList{"Négyszög (alapértelmezett)", "Szinusz"}));
  EXPECT_EQ(std::get<Identifier>(form.properties[4].value).name, "Button5Click");
  EXPECT_EQ(form.properties[4].line, 8);
  ASSERT_EQ(form.children.size(), 1u);
  const ObjectEntry& gen = form.children[0];
  EXPECT_EQ(gen.name, "ToneGen1");
  EXPECT_EQ(gen.line, 9);
  EXPECT_EQ(std::get<double>(gen.properties[1].value), 0.5);
  EXPECT_EQ(std::get<Binary>(gen.properties[2].value), (Binary{7, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(gen.properties[2].line, 12);
}

TEST(DescriptionTest, FormatsInTheSameLayoutItReads) {
  EXPECT_EQ(FormatDescription(ParseDescription(kForm)), kForm);
}

TEST(DescriptionTest, ValueKinds) {
  struct Case {
    const char* text;
    Value expected;
  };
  // A decimal point, an exponent or inf gives a double; other plain numbers and $ hexadecimal give
  // int64_t. The lowest integer is the delicate one: its magnitude 9223372036854775808 exceeds the
  // largest int64_t by one, so it fits with the minus sign and is refused without it. A bare word,
  // true included, stays an Identifier.
  const Case cases[] = {
      {"-12", int64_t{-12}},
      {"+7", int64_t{7}},
      {"$FF", int64_t{255}},
      {"$7FFFFFFFFFFFFFFF", std::numeric_limits<int64_t>::max()},
      {"-9223372036854775808", std::numeric_limits<int64_t>::min()},
      {"0.5", 0.5},
      {"-1.25e3", -1250.0},
      {"1E-2", 0.01},
      {"inf", std::numeric_limits<double>::infinity()},
      {"-inf", -std::numeric_limits<double>::infinity()},
      {"\"a\\\"b\\\\c\\n\\t\\x41\\xff\"", std::string("a\"b\\c\n\tA\xff")},
      {"\"\"", std::string()},
      {"tgSine", Identifier{"tgSine"}},
      {"true", Identifier{"true"}},
      {"[ fsBold ,fsItalic ]", IdentifierSet{"fsBold", "fsItalic"}},
      {"[]", IdentifierSet{}},
      {"()", StringList{}},
      {"(\"a\"\n \"b\"\n)", StringList{"a", "b"}},
      {"{}", Binary{}},
      {"{0a Ff\n  00}", Binary{0x0A, 0xFF, 0x00}},
  };
  for (const Case& c : cases) {
    const std::string text = std::string("object A: TA\n  P = ") + c.text + "\nend\n";
    const ObjectEntry o = ParseDescription(text);
    ASSERT_EQ(o.properties.size(), 1u) << c.text;
    EXPECT_TRUE(SameValue(o.properties[0].value, c.expected)) << c.text;
  }
  // The sign bit of a NaN has to survive the reading. The text also ends without a newline after
  // end, which is accepted.
  const ObjectEntry n = ParseDescription("object A: TA\n  P = nan\n  Q = -nan\nend");
  EXPECT_TRUE(std::isnan(std::get<double>(n.properties[0].value)));
  EXPECT_TRUE(std::signbit(std::get<double>(n.properties[1].value)));
}

TEST(DescriptionTest, IgnoresCommentsBlankLinesCarriageReturnsAndAByteOrderMark) {
  const ObjectEntry o =
      ParseDescription("\xEF\xBB\xBF// stored by hand\r\n\r\nobject A: TA\r\n  // note\r\n  P = 1\r\nend\r\n// tail");
  ASSERT_EQ(o.properties.size(), 1u);
  // Skipped lines still count: comment 1, blank 2, header 3, note 4, P 5. A carriage return with
  // its line feed makes one line, not two.
  EXPECT_EQ(o.properties[0].line, 5);
}

TEST(DescriptionTest, StoreThenReadKeepsEveryValue) {
  ObjectEntry root{"Form1", "TForm1", {}, {}, 0};
  // These cover what decimal text easily loses: the sign of zero, the last digits of 0.1, the
  // smallest subnormal 5e-324 and the smallest normal. 1.0 and -3.0 must be written so that they
  // come back as doubles, not integers.
  const double doubles[] = {0.0, -0.0, 0.1, 1.0, -3.0, 1e300, 5e-324, 2.2250738585072014e-308,
                            std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN()};
  int k = 0;
  for (double d : doubles) root.properties.push_back({"D" + std::to_string(k++), d, 0});
  root.properties.push_back({"I0", std::numeric_limits<int64_t>::min(), 0});
  root.properties.push_back({"I1", std::numeric_limits<int64_t>::max(), 0});
  root.properties.push_back({"S0", std::string("quote\" back\\ nl\n cr\r tab\t bell\x07 del\x7f"), 0});
  // Holds a lead byte without its continuation, a lone continuation byte and a cut three-byte
  // sequence. The parser refuses malformed UTF-8 when it stands raw in a string, so the formatter
  // has to write such bytes as escapes.
  root.properties.push_back({"S1", std::string("őű \xC3 stray \x80 cut \xE2\x82"), 0});
  root.properties.push_back({"Font.Height", int64_t{-13}, 0});
  root.properties.push_back({"L", StringList{"", "két\nsor", "\"x\""}, 0});
  root.properties.push_back({"Set", IdentifierSet{}, 0});
  Binary big(100);
  // 37 is odd, so the 100 bytes are all different and a lost or swapped one shows. The cast keeps
  // the low eight bits: i = 7 gives 270, stored as 14.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 37 + 11);
  root.properties.push_back({"Data", big, 0});
  root.properties.push_back({"Empty", Binary{}, 0});
  ObjectEntry child{"ToneGen1", "TToneGen", {{"Duration", int64_t{3000}, 0}}, {}, 0};
  child.children.push_back({"Inner", "TInner", {}, {}, 0});
  // push_back copies child, so Inner has to be in place before this line.
  root.children.push_back(child);
  root.children.push_back({"Timer1", "TTimer", {}, {}, 0});

  const std::string text = FormatDescription(root);
  ExpectSameTree(ParseDescription(text), root);
  EXPECT_EQ(FormatDescription(ParseDescription(text)), text);
}

TEST(DescriptionTest, StoringRefusesNamesThatCouldNotBeReadBack) {
  // Each tree is valid but for one name: an empty object name, a blank in a class, an empty part
  // between dots, a blank in an identifier, a set member starting with a digit.
  EXPECT_THROW(FormatDescription({"", "TA", {}, {}, 0}), std::invalid_argument);
  EXPECT_THROW(FormatDescription({"A", "T A", {}, {}, 0}), std::invalid_argument);
  EXPECT_THROW(FormatDescription({"A", "TA", {{"Font..Height", int64_t{1}, 0}}, {}, 0}), std::invalid_argument);
  EXPECT_THROW(FormatDescription({"A", "TA", {{"P", Identifier{"a b"}, 0}}, {}, 0}), std::invalid_argument);
  EXPECT_THROW(FormatDescription({"A", "TA", {{"P", IdentifierSet{"1x"}, 0}}, {}, 0}), std::invalid_argument);
}

TEST(DescriptionTest, MalformedInputNamesLinePropertyAndReason) {
  // The line is where the fault is noticed, which for unterminated input is the end of the text:
  // the missing end case has two lines plus the empty one after the last newline, giving 3. An
  // empty property means the error is tied to no property.
  struct Case {
    const char* name;
    std::string text;
    int line;
    const char* property;
    const char* reason;  // a part of the reason
  };
  const std::string deep = [] {
    std::string s;
    for (int i = 0; i < 65; ++i) s += "object A" + std::to_string(i) + ": TA\n";
    return s;
  }();
  const Case cases[] = {
      {"empty", "", 1, "", "no object"},
      {"only comments", "// x\n\n", 3, "", "no object"},
      {"property outside", "Left = 1\n", 1, "", "outside an object"},
      {"end alone", "\nend\n", 2, "", "end without"},
      {"missing end", "object A: TA\n  Left = 1\n", 3, "", "missing end of object A (opened on line 1)"},
      {"no colon", "object A TA\nend", 1, "", "expected ':'"},
      {"no class", "object A:\nend", 1, "", "expected a name"},
      {"junk after header", "object A: TA x\nend", 1, "", "unexpected text"},
      {"bad name", "object A: TA\n  1P = 1\nend", 2, "", "bad name '1P'"},
      {"bad dotted name", "object A: TA\n  Font..Height = 1\nend", 2, "", "bad name"},
      {"no equals", "object A: TA\n  Left 1\nend", 2, "Left", "expected '='"},
      {"no value", "object A: TA\n  Left =\nend", 2, "Left", "missing value"},
      {"odd value", "object A: TA\n  Left = #1\nend", 2, "Left", "unexpected value"},
      {"bad number", "object A: TA\n  Left = 12x\nend", 2, "Left", "bad number"},
      {"two signs", "object A: TA\n  Left = --1\nend", 2, "Left", "bad number"},
      {"integer too big", "object A: TA\n  Left = 9223372036854775808\nend", 2, "Left", "out of range"},
      {"float too big", "object A: TA\n  F = 1e999\nend", 2, "F", "out of range"},
      {"bare dollar", "object A: TA\n  C = $\nend", 2, "C", "bad hexadecimal number"},
      {"hex too big", "object A: TA\n  C = $8000000000000000\nend", 2, "C", "out of range"},
      {"trailing text", "object A: TA\n  Left = 1 2\nend", 2, "Left", "unexpected text"},
      {"unterminated string", "object A: TA\n  S = \"abc\nend", 2, "S", "unterminated string"},
      {"bad escape", "object A: TA\n  S = \"a\\qb\"\nend", 2, "S", "unknown escape"},
      {"short \\x", "object A: TA\n  S = \"\\x4\"\nend", 2, "S", "bad \\x escape"},
      {"bad UTF-8", "object A: TA\n  S = \"\xC3(\"\nend", 2, "S", "not valid UTF-8"},
      {"control character", "object A: TA\n  S = \"a\x01\"\nend", 2, "S", "control character"},
      {"set trailing comma", "object A: TA\n  St = [a,]\nend", 2, "St", "expected an identifier"},
      {"set no comma", "object A: TA\n  St = [a b]\nend", 2, "St", "expected ',' or ']'"},
      {"list of numbers", "object A: TA\n  L = (\n    \"a\"\n    1)\nend", 4, "L", "expected a string"},
      {"list unterminated", "object A: TA\n  L = (\"a\"\n", 3, "L", "unterminated list"},
      {"odd hex digits", "object A: TA\n  B = {0A0}\nend", 2, "B", "odd number"},
      {"bad hex digit", "object A: TA\n  B = {00\n    0G}\nend", 3, "B", "bad hexadecimal digit 'G}'"},
      {"binary unterminated", "object A: TA\n  B = {00\n", 3, "B", "unterminated binary"},
      {"duplicate property", "object A: TA\n  P = 1\n  P = 2\nend", 3, "P", "given twice (first on line 2)"},
      {"duplicate child", "object A: TA\n  object B: TB\n  end\n  object B: TC\n  end\nend", 4, "",
       "a second object named B in A"},
      {"property after child", "object A: TA\n  object B: TB\n  end\n  P = 1\nend", 4, "P", "after the nested"},
      {"text after end", "object A: TA\nend\nobject B: TB\nend", 3, "", "after the end of the top-level"},
      {"too deep", deep, 65, "", "nested too deeply"},
  };
  for (const Case& c : cases) {
    try {
      ParseDescription(c.text);
      // Reached when nothing was thrown. ADD_FAILURE is not fatal, so the remaining cases still
      // run.
      ADD_FAILURE() << c.name << ": no error";
    } catch (const DescriptionError& e) {
      EXPECT_EQ(e.Line(), c.line) << c.name << ": " << e.what();
      EXPECT_EQ(e.Property(), c.property) << c.name << ": " << e.what();
      EXPECT_NE(e.Reason().find(c.reason), std::string::npos) << c.name << ": " << e.what();
      const std::string prefix = "line " + std::to_string(c.line) + ": ";
      EXPECT_EQ(std::string(e.what()).rfind(prefix, 0), 0u) << c.name << ": " << e.what();
    }
  }
}

// Every cut and many random corruptions of a valid description either read
// back (and what they read writes out to a text that reads the same again)
// or are refused at a line of the text they came in; nothing else escapes.
TEST(DescriptionTest, DamagedTextReadsBackOrNamesItsLine) {
  const std::string text = FormatDescription(ParseDescription(kForm));
  int failures = 0;
  auto check = [&failures](const std::string& s) {
    const int lines = static_cast<int>(std::count(s.begin(), s.end(), '\n')) + 1;
    try {
      const std::string once = FormatDescription(ParseDescription(s));
      if (FormatDescription(ParseDescription(once)) != once) ++failures;
    } catch (const DescriptionError& e) {
      if (e.Line() < 1 || e.Line() > lines) ++failures;
    }
  };
  for (size_t n = 0; n <= text.size(); ++n) check(text.substr(0, n));
  std::mt19937 rng(12345);
  const char alphabet[] = "\"\\{}[]()=:.,$-+ \n\t\r0aZ\xC3\x80\xFF";
  for (int i = 0; i < 3000; ++i) {
    std::string s = text;
    for (int k = 0; k < 3; ++k) s[rng() % s.size()] = alphabet[rng() % (sizeof alphabet - 1)];
    check(s);
  }
  EXPECT_EQ(failures, 0);
}

}  // namespace
