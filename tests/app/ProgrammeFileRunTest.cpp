// The window program with a programme file: the start button runs the
// file's steps, each with the file's minutes and waveform where its line
// gives them and the window's settings where not, in the texts of the
// built-in steps; the run agrees step by step with the tool's plan of the
// same file. A file that gives no programme is said in a box and one line.
#include <unistd.h>

#include <QLabel>

#include <filesystem>
#include <fstream>

#include "AppFixture.h"
#include "app/ProgrammeOpen.h"
#include "programme/ProgrammeFile.h"
#include "programme/ProgrammePlan.h"

namespace {

namespace fs = std::filesystem;
using apptest::AppFixture;

using ProgrammeFileRunTest = AppFixture;

// A folder of this process's own, so that runs side by side keep apart.
fs::path Scratch() {
  const fs::path folder = fs::path(::testing::TempDir()) / ("orvanta-app-" + std::to_string(getpid()));
  fs::create_directories(folder);
  return folder;
}

fs::path WriteFile(const std::string& name, const std::string& text) {
  const fs::path path = Scratch() / name;
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

// The step lengths of a whole run ended by ticks, on the test clock.
std::vector<uint64_t> Lengths(const std::vector<apptest::StepSeen>& seen, uint64_t end) {
  std::vector<uint64_t> lengths;
  for (size_t i = 0; i < seen.size(); ++i) lengths.push_back((i + 1 < seen.size() ? seen[i + 1].at : end) - seen[i].at);
  return lengths;
}

TEST_F(ProgrammeFileRunTest, TheStartButtonRunsTheFilesStepsAsTheToolPlansThem) {
  struct Row {
    const char* name;
    const char* text;
    const char* minutes;  // the window's field
    int button;           // the waveform buttons: 0 square, 1 sine
  };
  const Row rows[] = {
      {"three short steps", "title: Rövid\n880.5 0.05\n440 sine\n1000,25 0.1 triangle\n", "1", 0},
      {"the field's minutes and sine", "title: T\n# a comment\n20\n20000 0.5 square\n155\n", "2", 1},
      {"every waveform", "title: W\n300 0.01 sine\n301 0.01 square\n302 0.01 triangle\n303 0.01 sawtooth\n"
                         "304 0.01 noise\n", "3", 1},
      {"one step", "title: One\n2479.5\n", "3", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Programme programme;
    ASSERT_FALSE(LoadProgrammeFile(WriteFile("run.orvanta", row.text).string(), programme));
    Form1->Edit1->SetText(row.minutes);
    Form1->RadioGroup1->SetItemIndex(row.button);
    Form1->OpenProgramme(programme);
    EXPECT_EQ(Form1->Label1->Caption(), "Program: " + programme.title);
    const Plan tool = MakePlan(programme, 60000 * std::stoll(row.minutes), row.button == 0 ? tgSquare : tgSine, 1);
    std::vector<int16_t> durations;
    const auto seen = RunProgramme([&](int) {
      durations.push_back(Form1->ToneGen1->Duration());
      Tick();
    });
    ASSERT_EQ(seen.size(), tool.steps.size());
    const auto lengths = Lengths(seen, clock.Now());
    for (size_t i = 0; i < seen.size(); ++i) {
      const PlannedStep& step = tool.steps[i];
      SCOPED_TRACE("step " + std::to_string(i + 1));
      EXPECT_EQ(seen[i].status, StatusText(programme.steps[i]));
      EXPECT_EQ(seen[i].dialog, step.dialog);
      EXPECT_EQ(seen[i].progress, static_cast<int>(100 * (i + 1) / seen.size()));
      EXPECT_EQ(seen[i].frequency, step.hertz);
      EXPECT_EQ(seen[i].waveform, step.waveform);
      EXPECT_EQ(lengths[i], static_cast<uint64_t>(step.milliseconds));
      EXPECT_EQ(durations[i], StepImageMilliseconds(step));
    }
    EXPECT_EQ(Form1->Label1->Caption(), "End");
  }
  fs::remove_all(Scratch());
}

TEST_F(ProgrammeFileRunTest, AFilesStepsReadInTheBuiltinStepsForms) {
  Programme programme;
  ASSERT_FALSE(ReadProgramme("title: Esti\n880.5 0.01\n2479,5 0.01\n155 0.01\n", programme));
  Form1->OpenProgramme(programme);
  const auto seen = RunProgramme([&](int) { Tick(); });
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].status, "Generált frekvencia: 880,5HZ");
  EXPECT_EQ(seen[0].dialog, "880,5 Hz.");
  EXPECT_EQ(seen[1].status, "Generált frekvencia: 2479,5HZ");
  EXPECT_EQ(seen[1].dialog, "2479,5 Hz.");
  EXPECT_EQ(seen[2].status, "Generált frekvencia: 155HZ");
  EXPECT_EQ(seen[2].dialog, "155 Hz.");
  EXPECT_EQ(seen[0].progress, 33);
  EXPECT_EQ(seen[2].progress, 100);
}

TEST_F(ProgrammeFileRunTest, ALongTitleIsCutInTheStatusLabelAndWholeInItsToolTip) {
  Programme programme;
  const std::string title = "Egy nagyon hosszú esti program címe, ami nem fér ki";
  ASSERT_FALSE(ReadProgramme("title: " + title + "\n440\n", programme));
  Form1->OpenProgramme(programme);
  EXPECT_EQ(QString::fromStdString(Form1->Label1->Caption()).size(), 32);
  EXPECT_TRUE(Form1->Label1->Caption().ends_with("\u2026"));
  EXPECT_EQ(Form1->Label1->Label()->toolTip().toStdString(), "Program: " + title);
}

TEST(ProgrammeOpenTest, AFileThatGivesNoProgrammeNamesItselfItsLineAndTheReason) {
  const fs::path folder = Scratch();
  struct Row {
    std::string path;
    std::string line;
    std::string box;  // a part of the box's text
  };
  const std::string big = WriteFile("big.orvanta", "title: big\n" + std::string(kMaxProgrammeFileBytes, '#')).string();
  const std::string bad = WriteFile("bad.orvanta", "title: Bad\n440\n\n5 sine\n").string();
  const std::string text = WriteFile("notes.txt", "shopping list\n").string();
  const Row rows[] = {
      {bad, bad + ":4: the frequency '5' is not within 20 to 20000 Hz", "A programfájl hibás: '" + bad + "', 4. sor."},
      {text, text + ":1: expected the title first, as 'title: NAME'", "1. sor.\n\nAz olvasó üzenete: expected the title"},
      {(folder / "missing.orvanta").string(),
       "cannot read '" + (folder / "missing.orvanta").string() + "': No such file or directory",
       "A programfájl nem olvasható: '" + (folder / "missing.orvanta").string() + "'"},
      {folder.string(), "cannot read '" + folder.string() + "': Is a directory", "A rendszer üzenete: Is a directory"},
      {big, "'" + big + "' is larger than 1 MiB: not a programme file", "nagyobb 1 MiB-nál"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    Programme programme = BuiltinProgramme();
    const auto failure = app::OpenProgrammeFile(row.path, programme);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->line, row.line);
    EXPECT_NE(failure->box.find(row.box), std::string::npos) << failure->box;
    EXPECT_NE(failure->box.find("A program a beépített frekvenciasorral indul."), std::string::npos);
    EXPECT_EQ(programme.steps.size(), 20u);  // untouched
  }
  fs::remove_all(folder);
}

}  // namespace
