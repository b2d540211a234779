// Programmes: the window's twenty steps as the tool sees them, and programme
// files read, refused with their line and reason, and written back.
#include <gtest/gtest.h>

#include <string>

#include "programme/BuiltinProgramme.h"
#include "programme/Programme.h"

namespace {

// For texts that should be valid. An error is reported with its line and reason but does not end
// the test, and the caller still gets the programme as it stands.
Programme Read(const std::string& text) {
  Programme programme;
  const auto error = ReadProgramme(text, programme);
  EXPECT_FALSE(error) << "line " << error->line << ": " << error->reason;
  return programme;
}

TEST(BuiltinProgrammeTest, HasTheWindowsStepsWithTheirDialogTextsAndWholeHertz) {
  const Programme builtin = BuiltinProgramme();
  ASSERT_EQ(builtin.steps.size(), std::size(kBuiltinSteps));
  ASSERT_EQ(builtin.steps.size(), 20u);
  for (size_t i = 0; i < builtin.steps.size(); ++i) {
    const ProgrammeStep& step = builtin.steps[i];
    EXPECT_EQ(DialogText(step), kBuiltinSteps[i].dialog) << "step " << i + 1;
    EXPECT_EQ(StatusText(step), kBuiltinSteps[i].status) << "step " << i + 1;
    EXPECT_EQ(step.hertz, kBuiltinSteps[i].frequency) << "step " << i + 1;
    EXPECT_FALSE(step.milliseconds || step.waveform) << "step " << i + 1;
  }
  EXPECT_EQ(builtin.steps[4].frequency, "2479.5");
  EXPECT_EQ(builtin.steps[4].hertz, 2479);
}

TEST(BuiltinProgrammeTest, WrittenAsAFileReadsBackTheSame) {
  const Programme builtin = BuiltinProgramme();
  const std::string text = WriteProgramme(builtin);
  EXPECT_NE(text.find("title: Orvanta built-in programme\n9918\n9740\n"), std::string::npos) << text;
  const Programme back = Read(text);
  EXPECT_EQ(back.title, builtin.title);
  // The same steps, except that as a file's they sound their decimals.
  ASSERT_EQ(back.steps.size(), builtin.steps.size());
  for (size_t i = 0; i < back.steps.size(); ++i) {
    ProgrammeStep whole = back.steps[i];
    whole.thousandths = 0;
    EXPECT_EQ(whole, builtin.steps[i]) << "step " << i + 1;
    EXPECT_EQ(builtin.steps[i].thousandths, 0) << "step " << i + 1;
  }
  EXPECT_EQ(back.steps[4].thousandths, 500);   // 2479.5
  EXPECT_EQ(back.steps[19].thousandths, 200);  // 152.2
}

TEST(ProgrammeFileTest, ReadsStepsWithTheirOwnLengthsAndWaveforms) {
  const Programme p = Read(
      "\xEF\xBB\xBF# evening\r\n"
      "\n"
      "  title:\tEsti  program   # the name\r\n"
      "9918\n"
      "2479,5\t5\n"
      "152.2 0.5 sine   # half a minute\n"
      "440 sawtooth\n"
      "0020.125 0.0001\n"
      "20000 35791 noise");
  EXPECT_EQ(p.title, "Esti  program");
  ASSERT_EQ(p.steps.size(), 6u);
  const ProgrammeStep expected[] = {
      {"9918", 9918, "", std::nullopt, std::nullopt},
      {"2479.5", 2479, "5", 300000, std::nullopt, 500},
      {"152.2", 152, "0.5", 30000, tgSine, 200},
      {"440", 440, "", std::nullopt, tgSawtooth},
      {"20.125", 20, "0.0001", 6, std::nullopt, 125},  // 6 ms: rounded to the millisecond
  };
  for (size_t i = 0; i < std::size(expected); ++i) EXPECT_EQ(p.steps[i], expected[i]) << "step " << i + 1;
  EXPECT_EQ(p.steps[5].frequency, "20000");
  EXPECT_EQ(p.steps[5].milliseconds, 35791 * 60000LL);
  EXPECT_EQ(DialogText(p.steps[1]), "2479,5 Hz.");
  // Written back and read again, each step says the same.
  EXPECT_EQ(Read(WriteProgramme(p)).steps, p.steps);
}

struct BadFile {
  const char* name;
  const char* text;
  // Counted from 1, with comments and empty lines included. Where something is missing at the end
  // of the file it is the last line, so 3 for OnlyComments, and 1 for an empty text.
  int line;
  const char* reason;
};

class ProgrammeFileErrorTest : public testing::TestWithParam<BadFile> {};

TEST_P(ProgrammeFileErrorTest, NamesTheLineAndTheReason) {
  Programme programme;
  // A refused file must leave the caller's programme alone, even when its own title was good and
  // the error came in a later step.
  programme.title = "untouched";
  const auto error = ReadProgramme(GetParam().text, programme);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->line, GetParam().line);
  EXPECT_EQ(error->reason, GetParam().reason);
  EXPECT_EQ(programme.title, "untouched");
}

const BadFile kBadFiles[] = {
    {"Empty", "", 1, "no title: a programme file starts with 'title: NAME'"},
    {"OnlyComments", "# a\n\n# b\n", 3, "no title: a programme file starts with 'title: NAME'"},
    {"StepBeforeTitle", "# x\n440\n", 2, "expected the title first, as 'title: NAME'"},
    {"NoSteps", "title: t\n# none\n", 2, "no steps after the title"},
    {"EmptyTitle", "title:  # none\n440\n", 1, "the title is empty"},
    {"EscapeInTitle", "title: a\x1b[2Jb\n440\n", 1, "the title holds a control character"},
    {"C1InTitle", "title: a\xC2\x9B" "b\n440\n", 1, "the title holds a control character"},
    {"Latin1Title", "title: \xE9t\n440\n", 1, "the title is not UTF-8 text"},
    {"OverlongTitle", "title: \xC0\xAF\n440\n", 1, "the title is not UTF-8 text"},
    {"SurrogateInTitle", "title: \xED\xA0\x80\n440\n", 1, "the title is not UTF-8 text"},
    {"DeleteInTitle", "title: a\x7F\n440\n", 1, "the title holds a control character"},
    {"SecondTitle", "title: a\n440\ntitle: b\n", 3, "a second title"},
    {"Word", "title: t\n\nfour hundred\n", 3, "'four' is not a frequency in Hz (such as 440 or 2479.5)"},
    {"Negative", "title: t\n-440\n", 2, "'-440' is not a frequency in Hz (such as 440 or 2479.5)"},
    {"BarePoint", "title: t\n440.\n", 2, "'440.' is not a frequency in Hz (such as 440 or 2479.5)"},
    {"TooLow", "title: t\n19.9\n", 2, "the frequency '19.9' is not within 20 to 20000 Hz"},
    {"TooHigh", "title: t\n20000.5\n", 2, "the frequency '20000.5' is not within 20 to 20000 Hz"},
    {"Huge", "title: t\n99999999999999999999999\n", 2,
     "the frequency '99999999999999999999999' is not within 20 to 20000 Hz"},
    {"FourDecimals", "title: t\n440.1234\n", 2, "the frequency '440.1234' has more than three decimals"},
    {"MinutesWithUnit", "title: t\n440 3min\n", 2, "'3min' is not a number of minutes (such as 3 or 0.5)"},
    {"TooLong", "title: t\n440 35791.001\n", 2, "the minutes '35791.001' are not within 0 to 35791"},
    {"UnderAMillisecond", "title: t\n440 0.000001\n", 2, "the minutes '0.000001' come to less than a millisecond"},
    {"Misspelt", "title: t\n440 sqare\n", 2,
     "'sqare' is not a number of minutes nor a waveform (sine, square, triangle, sawtooth or noise)"},
    {"BadWaveform", "title: t\n440 3 sqare\n", 2, "'sqare' is not a waveform (sine, square, triangle, sawtooth or noise)"},
    {"Extra", "title: t\n440 3 sine loud\n", 2, "unexpected 'loud' after the step's frequency, minutes and waveform"},
    {"ControlInStep", "title: t\n440\x01\n", 2, "'440\\x01' is not a frequency in Hz (such as 440 or 2479.5)"},
};

// The row's name becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Files, ProgrammeFileErrorTest, testing::ValuesIn(kBadFiles),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ProgrammeFileTest, HoldsAtMost999Steps) {
  std::string text = "title: long\n";
  for (int i = 0; i < 999; ++i) text += "440\n";
  Programme programme;
  EXPECT_FALSE(ReadProgramme(text, programme));
  EXPECT_EQ(programme.steps.size(), 999u);
  const auto error = ReadProgramme(text + "440\n", programme);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->line, 1001);
  EXPECT_EQ(error->reason, "more than 999 steps");
}

// Rounding to the nearest millisecond decides the smallest values: 0.0000084 minutes are 0.504 ms
// and give 1, while 0.0000083 are 0.498 ms and would give 0, which is refused. A plain 0 is
// accepted.
TEST(ParseMinutesTest, TakesWholeAndDecimalMinutesToTheMillisecond) {
  const struct {
    const char* text;
    int64_t ms;
  } kGood[] = {{"0", 0},         {"3", 180000}, {"0.5", 30000}, {"1,25", 75000}, {"0.00001", 1},
               {"0.0000084", 1}, {"35791", 2147460000}, {"000000000003", 180000}};
  for (const auto& c : kGood) {
    int64_t ms = -1;
    const auto error = ParseMinutes(c.text, ms);
    EXPECT_FALSE(error) << c.text << ": " << *error;
    EXPECT_EQ(ms, c.ms) << c.text;
  }
  // 0.1234567891 lies within the range, so it is its ten decimals that are refused.
  for (const char* bad : {"", "3 ", "1e3", "-1", "0.0000083", "35792", "0.1234567891"}) {
    // No accepted text gives -1, so finding it unchanged shows that a refusal does not write to
    // ms.
    int64_t ms = -1;
    EXPECT_TRUE(ParseMinutes(bad, ms)) << bad;
    EXPECT_EQ(ms, -1) << bad;
  }
}

}  // namespace
