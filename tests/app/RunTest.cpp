// Whole programme runs through the progress dialog's modal loops, on the
// test clock: each case ends its steps by ticks, "Megszakít" or the
// dialog's close button, and checks when the steps began.
#include <QApplication>
#include <QTest>

#include "AppFixture.h"
#include "gui/ModalInput.h"

namespace {

using apptest::AppFixture;
using apptest::StepSeen;
using platform::testing::MultimediaCall;

using RunTest = AppFixture;

constexpr int kFrequencies[20] = {9918, 9740, 4959, 4870, 2479, 2435, 1394, 1369, 1239, 1217,
                                  774,  760,  619,  608,  464,  456,  309,  304,  155,  152};

std::vector<uint64_t> Starts(const std::vector<StepSeen>& seen) {
  std::vector<uint64_t> at;
  for (const StepSeen& s : seen) at.push_back(s.at);
  return at;
}

// The last call to the sound player, as a short word: "stop" or "play".
std::string LastPlayerCall(const platform::testing::RecordingMultimedia& sound) {
  const auto plays = sound.CallsOf(MultimediaCall::Kind::PlaySound);
  if (plays.empty()) return "none";
  return plays.back().sound == nullptr ? "stop" : "play";
}

TEST_F(RunTest, EveryStepPlaysItsToneInALoopAndShowsItsTexts) {
  const auto seen = RunProgramme([&](int) { Tick(); });
  ASSERT_EQ(seen.size(), 20u);
  EXPECT_EQ(seen[0].status, "Generált frekvencia: 9918HZ");
  EXPECT_EQ(seen[0].dialog, "9918 Hz.");
  EXPECT_EQ(seen[4].status, "Generált frekvencia: 2479,5HZ");
  EXPECT_EQ(seen[4].dialog, "2479,5 Hz.");
  EXPECT_EQ(seen[19].status, "Generált frekvencia: 152,2HZ");
  EXPECT_EQ(seen[19].dialog, "152,2 Hz.");
  for (int n = 0; n < 20; ++n) {
    EXPECT_EQ(seen[n].frequency, kFrequencies[n]) << "step " << n + 1;
    EXPECT_EQ(seen[n].progress, 5 * (n + 1)) << "step " << n + 1;
    EXPECT_EQ(seen[n].waveform, tgSquare);
  }
  EXPECT_EQ(Form1->Label1->Caption(), "End");
  EXPECT_FALSE(forminf->Visible());
  EXPECT_TRUE(Form1->ToneGen1->Loop());
  EXPECT_EQ(Form1->ToneGen1->Duration(), 3000);
  // Twenty looping background plays of three seconds of 16-bit 96000 Hz
  // mono, and silence after the last tick.
  const auto plays = sound.Plays();
  ASSERT_EQ(plays.size(), 20u);
  for (const auto& play : plays) {
    EXPECT_EQ(play.flags, SND_MEMORY | SND_ASYNC | SND_LOOP);
    EXPECT_EQ(play.image.size(), 44u + 576000u);
  }
  EXPECT_NE(plays[0].image, plays[1].image);
  EXPECT_EQ(LastPlayerCall(sound), "stop");
  EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(RunTest, ThreeMinutesStartedAMinuteAfterStartUpEndStepOneAtTheFirstTick) {
  clock.Advance(60000);
  const auto seen = RunProgramme([&](int) { Tick(); });
  std::vector<uint64_t> expected = {60000};
  for (int n = 1; n < 20; ++n) expected.push_back(180000ull * n);
  EXPECT_EQ(Starts(seen), expected);  // step 1 lasts 120 s, the others 180 s
  EXPECT_EQ(clock.Now(), 3600000u);
  EXPECT_EQ(Form1->Label1->Caption(), "End");
}

TEST_F(RunTest, FiveMinutesTypedFirstRestartTheCountAtStepOneAndASecondRunFollowsIt) {
  Form1->Edit1->SetText("5");
  clock.Advance(60000);
  auto seen = RunProgramme([&](int) { Tick(); });
  std::vector<uint64_t> expected;
  for (int n = 0; n < 20; ++n) expected.push_back(60000 + 300000ull * n);
  EXPECT_EQ(Starts(seen), expected);
  EXPECT_EQ(Form1->Timer1->Interval(), 300000u);
  // A second run with the same 5 minutes: the count that has run since the
  // period changed ends step 1.
  const uint64_t end = clock.Now();  // 6060000
  clock.Advance(100000);
  seen = RunProgramme([&](int) { Tick(); });
  ASSERT_EQ(seen.size(), 20u);
  EXPECT_EQ(seen[0].at, end + 100000);
  EXPECT_EQ(seen[1].at, end + 300000);  // step 1 lasted 200 s
  EXPECT_EQ(seen[2].at, end + 600000);
}

TEST_F(RunTest, MegszakitCutsAStepShortAndTheNextLastsTheRestOfThePeriod) {
  std::string callsBeforeCut;
  const auto seen = RunProgramme([&](int step) {
    if (step == 1) {
      clock.Advance(100000);
      sound.Clear();
      Interrupt();  // 100 s into a 180 s step
      return;
    }
    Tick();
  });
  ASSERT_EQ(seen.size(), 20u);
  EXPECT_EQ(seen[1].at, 100000u);
  EXPECT_EQ(seen[2].at, 180000u);  // step 2 lasted the remaining 80 s
  EXPECT_EQ(seen[3].at, 360000u);
  EXPECT_EQ(Form1->Label1->Caption(), "End");
}

TEST_F(RunTest, MegszakitSilencesTheToneAtOnce) {
  bool silencedBeforeNextPlay = false;
  RunProgramme([&](int step) {
    if (step == 3) {
      sound.Clear();
      Interrupt();
      // The stop came first: "Megszakít" silences before anything else.
      const auto calls = sound.CallsOf(MultimediaCall::Kind::PlaySound);
      silencedBeforeNextPlay = !calls.empty() && calls.front().sound == nullptr;
      return;
    }
    Tick();
  });
  EXPECT_TRUE(silencedBeforeNextPlay);
}

TEST_F(RunTest, MegszakitInStepTwentyShowsEndInSilence) {
  const auto seen = RunProgramme([&](int step) { step == 20 ? Interrupt() : Tick(); });
  ASSERT_EQ(seen.size(), 20u);
  EXPECT_EQ(Form1->Label1->Caption(), "End");
  EXPECT_FALSE(forminf->Visible());
  EXPECT_EQ(forminf->ProgressBar1->Position(), 100);
  EXPECT_EQ(forminf->Label1->Caption(), "152,2 Hz.");
  EXPECT_EQ(LastPlayerCall(sound), "stop");
}

// Mended: the dialog's close button ends the step and stops the tone, as the
// other two ways do, so the last tone does not go on after "End".
TEST_F(RunTest, TheDialogsCloseButtonEndsTheStepAndStopsTheTone) {
  const auto seen = RunProgramme([&](int step) {
    (void)step;
    CloseDialog();
  });
  ASSERT_EQ(seen.size(), 20u);
  EXPECT_EQ(seen[19].at, 0u);  // no time passed: each close ended its step at once
  EXPECT_EQ(Form1->Label1->Caption(), "End");
  EXPECT_EQ(LastPlayerCall(sound), "stop");
  EXPECT_EQ(sound.Plays().size(), 20u);
}

TEST_F(RunTest, WithZeroMinutesEveryStepWaitsForMegszakit) {
  Form1->Edit1->SetText("0");
  const auto seen = RunProgramme([&](int step) {
    uint64_t next = 0;
    EXPECT_FALSE(clock.NextTick(next)) << "step " << step;  // period 0 stopped the timer
    clock.Advance(10ull * 3600 * 1000);                     // ten hours change nothing
    EXPECT_TRUE(forminf->Visible());
    step % 2 == 0 ? Interrupt() : CloseDialog();
  });
  EXPECT_EQ(seen.size(), 20u);
  EXPECT_EQ(Form1->Label1->Caption(), "End");
  EXPECT_FALSE(Form1->Timer1->Running());  // stays stopped after the run
  EXPECT_EQ(LastPlayerCall(sound), "stop");
}

TEST_F(RunTest, TheWaveformChoiceIsAppliedAtEveryStep) {
  QTest::mouseClick(Form1->RadioGroup1->Button(1), Qt::LeftButton, {}, QPoint(6, 8));  // Szinusz
  const auto seen = RunProgramme([&](int) { Tick(); });
  ASSERT_EQ(seen.size(), 20u);
  for (const StepSeen& s : seen) EXPECT_EQ(s.waveform, tgSine);
}

TEST_F(RunTest, WhileTheDialogIsShownTheOtherWindowsTakeNoInput) {
  bool modal = false;
  RunProgramme([&](int step) {
    if (step == 1) {
      modal = QApplication::activeModalWidget() == forminf->Window();
      apptest::SystemClick(Form1->Button2->Widget());  // "Információ"
      apptest::SystemClick(Form1->Button5->Widget());  // a second run
      apptest::SystemClick(Form1->RadioGroup1->Button(1), QPoint(6, 8));
    }
    Tick();
  });
  EXPECT_TRUE(modal);
  EXPECT_FALSE(Form3->Visible());
  EXPECT_EQ(Form1->RadioGroup1->ItemIndex(), 0);
  EXPECT_EQ(sound.Plays().size(), 20u);
  // The same clicks reach the main window once the run is over.
  apptest::SystemClick(Form1->Button2->Widget());
  EXPECT_TRUE(Form3->Visible());
}

// Wayland keeps no modal window's input: a click on the main window gives
// it the keyboard. The program then keeps the run's input to the dialog
// itself: clicks and close requests on the other windows do nothing, and
// keys typed into them reach the dialog.
TEST_F(RunTest, WhereTheWindowSystemKeepsNoModalInputTheKeysTypedIntoTheMainWindowReachTheDialog) {
  SetWindowSystemKeepsModalInputForTesting(false);
  bool spaceEnded = false, stillRunning = false;
  RunProgramme([&](int step) {
    if (step == 1) {
      apptest::SystemClick(Form1->Button2->Widget());  // "Információ"
      apptest::SystemClick(Form1->RadioGroup1->Button(1), QPoint(6, 8));
      Form1->Window()->windowHandle()->close();  // the main window's close button
      stillRunning = !Application->Terminated() && forminf->ModalResult() == mrNone;
      QTest::keyClick(Form1->Window()->windowHandle(), Qt::Key_Space);
      QTRY_VERIFY(spaceEnded = forminf->ModalResult() != mrNone);
      return;
    }
    Tick();
  });
  SetWindowSystemKeepsModalInputForTesting(std::nullopt);
  EXPECT_TRUE(stillRunning);
  EXPECT_TRUE(spaceEnded);
  EXPECT_FALSE(Form3->Visible());
  EXPECT_EQ(Form1->RadioGroup1->ItemIndex(), 0);
  EXPECT_EQ(Form1->Label1->Caption(), "End");
  // Once the run is over the main window takes its clicks again.
  apptest::SystemClick(Form1->Button2->Widget());
  EXPECT_TRUE(Form3->Visible());
}

// A step whose sound cannot start is said once per run, over that step's
// dialog, with the sound system's reason; the run goes on as ever and the
// sound comes back when a later step can start it.
TEST_F(RunTest, ASoundThatCannotStartIsReportedOncePerRunAndTheRunGoesOn) {
  const std::string reason = "cannot open sound device 'default': Connection refused";
  sound.FailPlays(reason);
  size_t boxesInStepOne = 0;
  std::vector<std::string> heard;
  const auto seen = RunProgramme([&](int step) {
    if (step == 1) boxesInStepOne = dialogs.boxes.size();
    if (step == 3) sound.FailPlays("");  // the server is back from step 4 on
    heard.push_back(platform::LastPlaybackError().empty() ? "sound" : "silence");
    Tick();
  });
  EXPECT_EQ(seen.size(), 20u);
  EXPECT_EQ(sound.Plays().size(), 20u);
  EXPECT_EQ(boxesInStepOne, 1u);
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  const auto& box = dialogs.boxes[0];
  EXPECT_EQ(box.caption, "Sonavell");
  EXPECT_EQ(box.type, MB_OK | MB_ICONERROR);
  EXPECT_EQ(box.owner, forminf->Window());
  EXPECT_NE(box.text.find("A hangot nem sikerült elindítani"), std::string::npos) << box.text;
  EXPECT_NE(box.text.find(reason), std::string::npos) << box.text;
  EXPECT_EQ(heard[0], "silence");
  EXPECT_EQ(heard[2], "silence");
  EXPECT_EQ(heard[3], "sound");
  EXPECT_EQ(Form1->Label1->Caption(), "End");
  // A second run that cannot start its sound says so again, once.
  sound.FailPlays(reason);
  RunProgramme([&](int) { Tick(); });
  EXPECT_EQ(dialogs.boxes.size(), 2u);
}

// The dialog and the information window belong to the main window.
TEST_F(RunTest, TheDialogAndTheInformationWindowBelongToTheMainWindow) {
  QWindow* main = Form1->Window()->windowHandle();
  Form1->Button2->Button()->click();
  EXPECT_EQ(Form3->Window()->windowHandle()->transientParent(), main);
  QWindow* dialogOwner = nullptr;
  RunProgramme([&](int) {
    dialogOwner = forminf->Window()->windowHandle()->transientParent();
    Tick();
  });
  EXPECT_EQ(dialogOwner, main);
}

TEST_F(RunTest, ARunAfterEndStartsAgainAtStepOne) {
  RunProgramme([&](int) { Tick(); });
  const auto seen = RunProgramme([&](int) { Tick(); });
  ASSERT_EQ(seen.size(), 20u);
  EXPECT_EQ(seen[0].dialog, "9918 Hz.");
  EXPECT_EQ(seen[0].progress, 5);
}

// A run lasts an hour by default: the desktop must not suspend or lock in
// the middle of it, and gets its idle behaviour back when the run is over,
// however it ends.
TEST_F(RunTest, TheDesktopIsKeptAwakeFromTheFirstToneToTheEndOfTheRun) {
  const std::vector<std::string> once = {"inhibit: Frekvenciaprogram lejátszása", "release"};
  EXPECT_TRUE(awake.calls.empty());  // not at start-up
  size_t playsWhenAsked = 0;
  std::vector<int> heldIn;
  RunProgramme([&](int step) {
    if (step == 1) playsWhenAsked = sound.Plays().size();
    if (awake.held) heldIn.push_back(step);
    Tick();
  });
  EXPECT_EQ(playsWhenAsked, 1u);  // asked with the first tone
  EXPECT_EQ(heldIn.size(), 20u);
  EXPECT_EQ(awake.calls, once);
  EXPECT_FALSE(awake.held);

  struct Row {
    const char* name;
    std::function<void(int step)> during;
  };
  const Row rows[] = {
      {"Megszakit in step 20", [&](int step) { step == 20 ? Interrupt() : Tick(); }},
      {"the close button in every step", [&](int) { CloseDialog(); }},
  };
  for (const Row& row : rows) {
    awake.calls.clear();
    RunProgramme(row.during);
    EXPECT_EQ(awake.calls, once) << row.name;
  }
}

TEST_F(RunTest, ARunRefusedBeforeItsFirstToneDoesNotKeepTheDesktopAwake) {
  Form1->Edit1->SetText("abc");
  Form1->Button5->Button()->click();
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_TRUE(awake.calls.empty());
}

TEST_F(RunTest, TheProgramEndingInARunGivesTheDesktopBack) {
  const auto seen = RunProgramme([&](int step) { step == 3 ? Application->Terminate() : Tick(); });
  EXPECT_EQ(seen.size(), 3u);
  EXPECT_EQ(awake.calls, (std::vector<std::string>{"inhibit: Frekvenciaprogram lejátszása", "release"}));
  EXPECT_EQ(LastPlayerCall(sound), "stop");
}

}  // namespace
