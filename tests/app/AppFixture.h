#pragma once
// The program as its program block starts it, on the test clock and with the
// recording doubles of the sound player, the message box and the shell.
#include <QApplication>
#include <QEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QWindow>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Unit1.h"
#include "app/Unit2.h"
#include "app/Unit3.h"
#include "gui/Application.h"
#include "platform/SleepInhibitor.h"
#include "gui/testing/ManualTimerService.h"
#include "platform/testing/RecordingSleepInhibitor.h"
#include "platform/dialogs.h"
#include "platform/shell.h"
#include "platform/testing/RecordingMultimedia.h"
#include "tonegen/ToneGen.h"

namespace apptest {

// What the progress dialog showed when a step began.
struct StepSeen {
  uint64_t at = 0;  // test clock, ms since start-up
  std::string status;
  std::string dialog;
  int progress = 0;
  int frequency = 0;
  TTGWave waveform = tgSine;
};

class ShowWatcher : public QObject {
 public:
  explicit ShowWatcher(std::function<void()> onShow) : onShow_(std::move(onShow)) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Show) onShow_();
    return false;
  }

 private:
  std::function<void()> onShow_;
};

// A left click that comes the way a real one does, through the window
// system, so that Qt's modal blocking applies to it.
inline void SystemClick(QWidget* widget, QPoint at) {
  QTest::mouseClick(widget->window()->windowHandle(), Qt::LeftButton, {}, widget->mapTo(widget->window(), at));
}
inline void SystemClick(QWidget* widget) { SystemClick(widget, widget->rect().center()); }

struct AppFixture : ::testing::Test {
  AppFixture() {
    platform::SetDialogBackend(&dialogs);
    platform::SetShellBackend(&shell);
    platform::SetSleepInhibitor(&awake);
    app = std::make_unique<TApplication>();
    Application->Initialize();
    Application->SetTitle("Sonavell");
    Application->CreateForm(Form1);
    Application->CreateForm(forminf);
    Application->CreateForm(Form3);
    Form1->Show();  // as the message loop does
  }
  ~AppFixture() override {
    const bool terminated = Application != nullptr && Application->Terminated();
    app.reset();
    // Ending the program stops every event loop of the process until the
    // application's own loop runs again: run it once for the next test.
    if (terminated) {
      QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
      QCoreApplication::exec();
    }
    platform::SetSleepInhibitor(nullptr);
    Form1 = nullptr;
    forminf = nullptr;
    Form3 = nullptr;
    platform::SetDialogBackend(nullptr);
    platform::SetShellBackend(nullptr);
  }

  // Clicks "Frekvencia generálás" and runs the programme; `during(n)` runs
  // inside the modal loop of step n and must end the step. Returns what each
  // step showed as it began.
  std::vector<StepSeen> RunProgramme(const std::function<void(int step)>& during) {
    std::vector<StepSeen> seen;
    ShowWatcher watcher([&] {
      seen.push_back({clock.Now(), Form1->Label1->Caption(), forminf->Label1->Caption(),
                       forminf->ProgressBar1->Position(), Form1->ToneGen1->Frequency(),
                       Form1->ToneGen1->Waveform()});
      const int step = static_cast<int>(seen.size());
      QTimer::singleShot(0, [&during, step] { during(step); });
    });
    forminf->Window()->installEventFilter(&watcher);
    Form1->Button5->Button()->click();
    forminf->Window()->removeEventFilter(&watcher);
    return seen;
  }

  // Ways to end a step.
  void Tick() { ASSERT_TRUE(clock.FireNextTick()) << "no timer is running"; }
  void Interrupt() { forminf->Button1->Button()->click(); }  // "Megszakít"
  void CloseDialog() { forminf->Window()->close(); }          // the title-bar button

  gui::testing::ManualTimerService clock;
  platform::testing::RecordingMultimedia sound{true, 0x40003000};
  platform::ScopedMultimediaBackend soundGuard{sound};
  platform::testing::RecordingDialogs dialogs;
  platform::testing::RecordingShell shell;
  platform::testing::RecordingSleepInhibitor awake;
  std::unique_ptr<TApplication> app;
};

}  // namespace apptest
