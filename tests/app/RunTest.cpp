// Whole programme runs through the progress dialog's modal loops, on the
// test clock: each case ends its steps by ticks, "Megszakít" or the
// dialog's close button, and checks when the steps began.
#include <QApplication>
#include <QTest>

#include <QMessageBox>

#include "AppFixture.h"
#include "app/SoundNotice.h"
#include "gui/ModalInput.h"
#include "gui/ProgramState.h"

namespace {

using apptest::AppFixture;
using apptest::StepSeen;
using platform::testing::MultimediaCall;

using RunTest = AppFixture;

constexpr int kFrequencies[20] = {9918, 9740, 4959, 4870, 2479, 2435, 1394, 1369, 1239, 1217,
                                  774,  760,  619,  608,  464,  456,  309,  304,  155,  152};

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

// How a step of a planned run ends: by the timer's tick, or `after` ms into
// the step by "Megszakít" or by the dialog's title-bar button.
enum class Ending { Tick, Megszakit, CloseButton };
struct PlannedEnd {
  int step;
  Ending how;
  uint64_t after;
};

// Runs the programme ending the steps as planned (the others by ticks) and
// returns each step's length on the test clock.
std::vector<uint64_t> StepLengths(AppFixture& f, const std::vector<PlannedEnd>& plan) {
  const auto seen = f.RunProgramme([&](int step) {
    for (const PlannedEnd& p : plan) {
      if (p.step != step || p.how == Ending::Tick) continue;
      f.clock.Advance(p.after);
      p.how == Ending::Megszakit ? f.Interrupt() : f.CloseDialog();
      return;
    }
    f.Tick();
  });
  std::vector<uint64_t> lengths;
  for (size_t n = 0; n < seen.size(); ++n)
    lengths.push_back((n + 1 < seen.size() ? seen[n + 1].at : f.clock.Now()) - seen[n].at);
  return lengths;
}

// Mended: every step lasts its whole minutes from its own start, whatever
// ended the step before it and however long the program sat idle before
// step 1 (the timer's count used to run on from start-up or from the last
// period change, so a cut-short left the next step only the rest of it).
TEST_F(RunTest, EveryStepLastsItsWholeMinutesFromItsOwnStart) {
  struct Row {
    const char* name;
    const char* minutes;
    uint64_t idle;  // ms between start-up and the start button
    std::vector<PlannedEnd> plan;
  };
  const Row rows[] = {
      {"3 minutes, started a minute after start-up", "3", 60000, {}},
      {"3 minutes, started 179.9 s after start-up", "3", 179900, {}},
      {"1 minute, Megszakit 4 s into step 1", "1", 0, {{1, Ending::Megszakit, 4000}}},
      {"3 minutes, Megszakit in steps 8 and 12",
       "3",
       5000,
       {{8, Ending::Megszakit, 140200}, {12, Ending::Megszakit, 145100}}},
      {"5 minutes, the close button 100 s into step 5", "5", 0, {{5, Ending::CloseButton, 100000}}},
      {"1 minute, the close button at once in step 19", "1", 30000, {{19, Ending::CloseButton, 0}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Form1->Edit1->SetText(row.minutes);
    clock.Advance(row.idle);
    const uint64_t period = 60000ull * std::stoul(row.minutes);
    const auto lengths = StepLengths(*this, row.plan);
    ASSERT_EQ(lengths.size(), 20u);
    for (int n = 1; n <= 20; ++n) {
      uint64_t expected = period;
      for (const PlannedEnd& p : row.plan)
        if (p.step == n) expected = p.after;
      EXPECT_EQ(lengths[n - 1], expected) << "step " << n;
    }
    EXPECT_EQ(Form1->Label1->Caption(), "End");
  }
}

// A second run in the same window, after "End" and some idle time, counts
// its step 1 from its own start too, with the same minutes or new ones.
TEST_F(RunTest, ASecondRunAfterEndGivesItsFirstStepItsWholeMinutes) {
  Form1->Edit1->SetText("5");
  StepLengths(*this, {{3, Ending::Megszakit, 1000}});
  for (const char* minutes : {"5", "2"}) {
    SCOPED_TRACE(minutes);
    Form1->Edit1->SetText(minutes);
    clock.Advance(100000);
    const auto lengths = StepLengths(*this, {});
    ASSERT_EQ(lengths.size(), 20u);
    for (uint64_t length : lengths) EXPECT_EQ(length, 60000ull * std::stoul(minutes));
  }
}

// After "End", however step 20 ended, nothing sounds: the ticks that come
// later start nothing, and the last call to the player stopped it.
TEST_F(RunTest, AfterEndNothingSoundsHoweverStepTwentyEnded) {
  for (const Ending how : {Ending::Tick, Ending::Megszakit, Ending::CloseButton}) {
    SCOPED_TRACE(static_cast<int>(how));
    StepLengths(*this, {{20, how, 1500}});
    EXPECT_EQ(Form1->Label1->Caption(), "End");
    EXPECT_EQ(LastPlayerCall(sound), "stop");
    const size_t plays = sound.Plays().size();
    clock.Advance(20ull * 60000);  // the timer may tick on: it silences, it plays nothing
    EXPECT_EQ(sound.Plays().size(), plays);
    EXPECT_EQ(LastPlayerCall(sound), "stop");
  }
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

// The sound failure notices shown now, top-level boxes of their own.
std::vector<QMessageBox*> SoundNotices() {
  std::vector<QMessageBox*> boxes;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* box = qobject_cast<QMessageBox*>(w); box != nullptr && w->objectName() == app::kSoundNoticeName &&
                                                   w->isVisible())
      boxes.push_back(box);
  return boxes;
}

void CloseSoundNotices() {
  for (QMessageBox* box : SoundNotices()) box->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A step whose sound cannot start is said once per run, over that step's
// dialog, with the sound system's reason. The notice does not hold the run:
// while nobody closes it, the timer ends step 1 at its tick, the later
// steps come as ever, and the sound comes back when a later step can start
// it.
TEST_F(RunTest, ASoundThatCannotStartIsReportedOncePerRunAndTheRunGoesOn) {
  const std::string reason = "cannot open sound device 'default': Connection refused";
  sound.FailPlays(reason);
  std::vector<size_t> notices;
  std::vector<std::string> heard;
  bool aboveTheDialog = false, modal = true;
  const auto seen = RunProgramme([&](int step) {
    const auto shown = SoundNotices();
    notices.push_back(shown.size());
    if (step == 1 && shown.size() == 1) {
      aboveTheDialog = shown[0]->windowHandle()->transientParent() == forminf->Window()->windowHandle();
      modal = shown[0]->isModal() || QApplication::activeModalWidget() != forminf->Window();
    }
    if (step == 3) sound.FailPlays("");  // the server is back from step 4 on
    heard.push_back(platform::LastPlaybackError().empty() ? "sound" : "silence");
    Tick();
  });
  ASSERT_EQ(seen.size(), 20u);
  EXPECT_EQ(seen[1].at, 180000u);  // step 2 came at its tick, the notice still open
  EXPECT_EQ(sound.Plays().size(), 20u);
  EXPECT_EQ(notices, std::vector<size_t>(20, 1u));  // one notice, open all the run
  EXPECT_TRUE(aboveTheDialog);
  EXPECT_FALSE(modal);
  EXPECT_TRUE(dialogs.boxes.empty());  // no modal message box
  auto shown = SoundNotices();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0]->windowTitle().toStdString(), "Sonavell");
  EXPECT_EQ(shown[0]->icon(), QMessageBox::Critical);
  const std::string text = shown[0]->text().toStdString();
  EXPECT_NE(text.find("A hangot nem sikerült elindítani"), std::string::npos) << text;
  EXPECT_NE(text.find(reason), std::string::npos) << text;
  EXPECT_EQ(heard[0], "silence");
  EXPECT_EQ(heard[2], "silence");
  EXPECT_EQ(heard[3], "sound");
  EXPECT_EQ(Form1->Label1->Caption(), "End");
  // A second run that cannot start its sound says so again, once: in a new
  // notice, or in the one the user left open.
  for (const bool closedBefore : {true, false}) {
    if (closedBefore) CloseSoundNotices();
    const std::string later = closedBefore ? "the second run's reason" : "the third run's reason";
    sound.FailPlays(later);
    RunProgramme([&](int) { Tick(); });
    shown = SoundNotices();
    ASSERT_EQ(shown.size(), 1u) << later;
    EXPECT_NE(shown[0]->text().toStdString().find(later), std::string::npos) << shown[0]->text().toStdString();
  }
  CloseSoundNotices();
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

// The whole run ends at once, from any step: the tone stops (the player's
// stop, which fades it), the dialog closes, "End" shows, no later step
// plays; a new run then starts again at step 1.
TEST_F(RunTest, StopRunEndsTheWholeRunFromAnyStep) {
  for (const int at : {1, 7, 20}) {
    SCOPED_TRACE(at);
    sound.Clear();
    bool runningBefore = false;
    int stepSeen = 0;
    const auto seen = RunProgramme([&](int step) {
      if (step != at) return Tick();
      runningBefore = Form1->Running();
      stepSeen = Form1->RunStep();
      Form1->StopRun();
    });
    EXPECT_TRUE(runningBefore);
    EXPECT_EQ(stepSeen, at);
    EXPECT_EQ(seen.size(), static_cast<size_t>(at));
    EXPECT_EQ(sound.Plays().size(), static_cast<size_t>(at));
    EXPECT_EQ(LastPlayerCall(sound), "stop");
    EXPECT_EQ(Form1->Label1->Caption(), "End");
    EXPECT_FALSE(forminf->Visible());
    EXPECT_FALSE(Form1->Running());
    EXPECT_FALSE(Application->Terminated());
  }
  EXPECT_EQ(RunProgramme([&](int) { Tick(); }).size(), 20u);
}

// A close of the main window during a run ends the run as StopRun does and
// then the program, as the same close does when idle; where the window
// system keeps the modal input (X11) and where the program guards it.
TEST_F(RunTest, ClosingTheMainWindowDuringARunEndsTheRunThenTheProgram) {
  for (const bool keeps : {true, false}) {
    SCOPED_TRACE(keeps);
    SetWindowSystemKeepsModalInputForTesting(keeps);
    sound.Clear();
    const auto seen = RunProgramme([&](int step) {
      if (step < 3) return Tick();
      // Qt drops a close request to a window its modal one blocks; the X11
      // watch passes it on, as the guard does where it keeps the input.
      if (keeps) ASSERT_TRUE(RequestMainCloseWhileModal());
      else Form1->Window()->windowHandle()->close();
    });
    SetWindowSystemKeepsModalInputForTesting(std::nullopt);
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(LastPlayerCall(sound), "stop");
    EXPECT_EQ(Form1->Label1->Caption(), "End");
    EXPECT_TRUE(Application->Terminated());
    EXPECT_EQ(awake.calls, (std::vector<std::string>{"inhibit: Frekvenciaprogram lejátszása", "release"}));
    if (!keeps) break;
    // The next case in a program that runs again.
    Program().ending = false;
    awake.calls.clear();
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
  }
  // With no run going on, nothing takes a close meant for a blocked window.
  EXPECT_FALSE(RequestMainCloseWhileModal());
}

}  // namespace
