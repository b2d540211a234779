// tonegen programme as far as it goes without a sound device: the built-in
// programme as a file and the list of what a run would play (the refusals of
// its command line and of programme files are in RefusalTest.cpp).
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "programme/Programme.h"
#include "tests/cli/ToolProcess.h"

namespace {

namespace fs = std::filesystem;

// Each test gets a scratch folder of its own, puts the programme files it needs there, runs the
// tool's programme command and compares status, output and error text. The tests that succeed run
// with --print-builtin or --list, so they end without playing. The refusal tests take their rows
// from a table and build on the same fixture, so a file written for one row is gone before the
// next.
class ProgrammeCommandTest : public testing::Test {
 protected:
  // A fatal failure in SetUp keeps the test body from running, so no test writes below an empty
  // path.
  void SetUp() override { dir = tooltest::MakeScratchFolder(); ASSERT_FALSE(dir.empty()); }
  void TearDown() override { fs::remove_all(dir); }
  tooltest::Result Tool(const std::vector<std::string>& args) { return tooltest::Run(dir, args); }
  fs::path dir;
};

TEST_F(ProgrammeCommandTest, PrintsTheBuiltinProgrammeAsAFileThatReadsBack) {
  const tooltest::Result r = Tool({"programme", "--print-builtin"});
  ASSERT_EQ(r.status, 0) << r.err;
  Programme read;
  ASSERT_FALSE(ReadProgramme(r.out, read));
  const Programme builtin = BuiltinProgramme();
  EXPECT_EQ(read.title, builtin.title);
  ASSERT_EQ(read.steps.size(), builtin.steps.size());
  for (size_t i = 0; i < read.steps.size(); ++i) {
    EXPECT_EQ(read.steps[i].frequency, builtin.steps[i].frequency);
    EXPECT_EQ(read.steps[i].hertz, builtin.steps[i].hertz);
  }
  // And the list of that file is the list of the built-in programme, but
  // that a file's decimals sound: a built-in step's "2479 Hz, not 2479,5"
  // is the file's "2479.5 Hz".
  tooltest::WriteText(dir / "builtin.txt", r.out);
  const tooltest::Result fromFile = Tool({"programme", "--list", "--programme", (dir / "builtin.txt").string()});
  const std::string listed = Tool({"programme", "--list"}).out;
  std::istringstream file(fromFile.out), own(listed);
  int differing = 0;
  for (std::string a, b; std::getline(own, a) && std::getline(file, b);) {
    if (a.find(", not ") == std::string::npos) {
      EXPECT_EQ(b, a);
      continue;
    }
    ++differing;
    EXPECT_EQ(b.substr(0, 19), a.substr(0, 19));  // the step and what the dialog shows
  }
  EXPECT_EQ(differing, 14);
  EXPECT_NE(fromFile.out.find("   5  2479,5 Hz.   2479.5 Hz "), std::string::npos) << fromFile.out;
}

TEST_F(ProgrammeCommandTest, ListsWhatSoundsHowLongAndTheWholeLength) {
  tooltest::WriteText(dir / "evening.txt",
                      "title: Esti program\n"
                      "9918\n"
                      "2479,5 5 sine\n"
                      "152.2 0\n"
                      "440 0.01 triangle\n");
  const tooltest::Result r =
      Tool({"programme", "--list", "--programme", (dir / "evening.txt").string(), "--minutes", "1.5",
            "--waveform", "square"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "Esti program\n"
            "step  shown        sounds                       length  waveform\n"
            "   1  9918 Hz.     9918 Hz                        1:30  square\n"
            "   2  2479,5 Hz.   2479.5 Hz                      5:00  sine\n"
            "   3  152,2 Hz.    152.2 Hz                      waits  square\n"
            "   4  440 Hz.      440 Hz                     0:00.600  triangle\n"
            "4 steps, 6:30.600 in all, and the waits for a key\n");
  const tooltest::Result from = Tool({"programme", "--list", "--from", "19", "--waveform", "sine"});
  EXPECT_EQ(from.out.substr(from.out.find("\n  19")),
            "\n  19  155 Hz.      155 Hz                         3:00  sine\n"
            "  20  152,2 Hz.    152 Hz, not 152,2              3:00  sine\n"
            "2 steps of 20, from step 19, 6:00 in all\n");
}

}  // namespace
