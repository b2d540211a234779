#include "app/Unit1.h"

#include <cstdint>
#include <optional>
#include <string>

#include <QLabel>
#include <QTimer>
#include <QWidget>

#include "app/SoundNotice.h"
#include "app/Unit2.h"
#include "app/Unit3.h"
#include "gui/Application.h"
#include "gui/ProgramState.h"
#include "gui/ProgressBar.h"
#include "gui/SysUtils.h"
#include "platform/SleepInhibitor.h"
#include "platform/winmm.h"
#include "tonegen/ToneGen.h"
#include "tonegen/ToneGenClass.h"

TForm1* Form1 = nullptr;

namespace {

// The most of a programme's title the status label shows; the whole title
// is the label's tool tip. A longer one would run under the minutes field.
constexpr qsizetype kShownTitleCharacters = 32;

// Why the desktop is kept awake, as its power settings may show it.
constexpr const char* kAwakeReason = "Frekvenciaprogram lejátszása";

// A step whose sound could not start: said once per run, over the step's
// dialog once it is open, with the sound system's reason. The notice does
// not hold the run; each later step tries its sound again.
void ReportSilentStep(const std::string& reason) {
  QTimer::singleShot(0, forminf->Window(),
                     [reason] { app::ShowSoundNotice(forminf->Window(), Application->Title(), reason); });
}

}  // namespace

TForm1::TForm1(TComponent* Owner) : TForm(Owner) {
  RegisterToneGenClass();
  PublishField("Button2", Button2);
  PublishField("Image1", Image1);
  PublishField("RadioGroup1", RadioGroup1);
  PublishField("Label1", Label1);
  PublishField("Timer1", Timer1);
  PublishField("ToneGen1", ToneGen1);
  PublishField("Button5", Button5);
  PublishField("Edit1", Edit1);
  PublishField("Label2", Label2);
  PublishField("Label3", Label3);
  PublishMethod("RadioGroup1Click", &TForm1::RadioGroup1Click);
  PublishMethod("Button5Click", &TForm1::Button5Click);
  PublishMethod("Timer1Timer", &TForm1::Timer1Timer);
  PublishMethod("Button2Click", &TForm1::Button2Click);
}

int MinutesFromText(const std::string& text) {
  const int32_t minutes = StrToInt(text);
  // A longer period would not fit the timer's count of milliseconds.
  if (minutes < 0 || minutes > kMaxMinutes)
    throw EConvertError("'" + text + "' is not a valid number of minutes: use 0 to " + std::to_string(kMaxMinutes));
  return minutes;
}

void ApplySettings() {
  Form1->ToneGen1->SetLoop(true);
  MinutesFromText(Form1->Edit1->Text());
  if (Form1->RadioGroup1->ItemIndex() == 0) Form1->ToneGen1->SetWaveform(tgSquare);
  else Form1->ToneGen1->SetWaveform(tgSine);
}

void TForm1::RadioGroup1Click(TComponent* /*Sender*/) {
  if (RadioGroup1->ItemIndex() == 0) ToneGen1->SetWaveform(tgSquare);
  if (RadioGroup1->ItemIndex() == 1) ToneGen1->SetWaveform(tgSine);
}

void TForm1::OpenProgramme(Programme programme) {
  programme_ = std::move(programme);
  fromFile_ = true;
  QString title = "Program: " + QString::fromStdString(programme_.title);
  Label1->Label()->setToolTip(title);
  if (title.size() > kShownTitleCharacters) title = title.left(kShownTitleCharacters - 1) + QChar(0x2026);
  Label1->SetCaption(title.toStdString());
}

// The whole programme in one handler: each step plays its tone in a loop and
// waits in the progress dialog's modal loop until a tick of Timer1,
// "Megszakít" or the dialog's close button ends it, or StopRun ends the
// whole run. From the first tone to the end of the run, however it ends,
// the desktop is kept awake: a run lasts an hour by default. A close of the
// main window during the run ends the run, then the program.
//
// A step's frequency, length and waveform come from the programme (a file's
// line may give its own minutes and waveform, the window's settings give the
// rest), and the generator is set up for it as the tool sets it up.
void TForm1::Button5Click(TComponent* /*Sender*/) {
  std::optional<platform::SleepHold> awake;
  bool silenceReported = false;
  struct RunScope {  // however the handler ends, the run is over with it
    TForm1& form;
    explicit RunScope(TForm1& f) : form(f) {
      form.stopRequested_ = false;
      Program().closeMainWhileModal = [&f] { f.CloseProgram(); };
    }
    ~RunScope() {
      Program().closeMainWhileModal = nullptr;
      form.runStep_ = 0;
      form.RunChanged();
    }
  } scope(*this);
  const int count = StepCount();
  for (int number = 1; number <= count; ++number) {
    const ProgrammeStep& step = programme_.steps[static_cast<size_t>(number - 1)];
    if (Application->Terminated()) return;  // the program is ending: start nothing more
    if (stopRequested_) break;
    Label1->SetCaption(StatusText(step));
    ApplySettings();  // a minutes text that is no number ends the run here, before any sound
    const int64_t fieldMs = int64_t{MinutesFromText(Edit1->Text())} * kMillisecondsPerMinute;
    current_ = PlanStep(step, number, fieldMs, ToneGen1->Waveform());
    SetUpStep(*ToneGen1, current_);
    // What the desktop's mixer shows for the stream.
    platform::SetPlaybackName(current_.frequency + " Hz (step " + std::to_string(number) + ")");
    // The build replaces the image; the last step's tone has stopped by now
    // (the tick, "Megszakít" or the dialog's close stopped it).
    ToneGen1->Play();
    if (const std::string reason = platform::LastPlaybackError(); !reason.empty() && !silenceReported) {
      silenceReported = true;
      ReportSilentStep(reason);
    }
    if (!awake) awake.emplace(kAwakeReason);
    stepPeriodMs_ = static_cast<uint32_t>(current_.milliseconds);
    RestartStepCount(stepPeriodMs_);
    stepStarted_.start();
    runStep_ = number;
    forminf->Label1->SetCaption(current_.dialog);
    forminf->ProgressBar1->SetPosition(100 * number / count);  // 5 a step of the built-in twenty
    RunChanged();
    forminf->ShowModal();
  }
  Label1->SetCaption("End");
  if (quitAfterRun_) {
    quitAfterRun_ = false;
    Close();  // as a close of the main window when idle
  }
}

void TForm1::NextStep() {
  if (Running()) forminf->Button1Click(forminf);  // exactly as "Megszakít"
}

// The tone stops as at every step's end (the generator fades it out), the
// dialog closes, and the run goes to "End" with no further step.
void TForm1::StopRun() {
  if (!Running()) return;
  stopRequested_ = true;
  ToneGen1->Stop();
  forminf->Close();
}

void TForm1::CloseProgram() {
  if (!Running()) return Close();
  quitAfterRun_ = true;
  StopRun();
}

int64_t TForm1::StepElapsedMs() const { return Running() ? stepStarted_.elapsed() : 0; }

void TForm1::RunChanged() {
  if (OnRunChanged) OnRunChanged();
}

// Every step lasts its whole minutes from its own start, however the step
// before it ended (a tick, "Megszakít", the dialog's close) and however long
// the program sat idle before step 1: the count starts again with the tone.
// The timer itself keeps its rules (the same period goes on counting), so the
// run stops and restarts it. A period of 0 leaves it stopped.
void TForm1::RestartStepCount(uint32_t periodMs) {
  Timer1->SetEnabled(false);
  Timer1->SetInterval(periodMs);
  Timer1->SetEnabled(true);
}

// The stop that ends a step at its time: the tick silences the tone, and
// the close request ends the dialog's modal showing, so the run goes on
// with the next step. With no run going on it silences what may still play
// and the close of the hidden dialog does nothing.
void TForm1::Timer1Timer(TComponent* /*Sender*/) {
  ToneGen1->Stop();
  forminf->Close();
}

void TForm1::Button2Click(TComponent* /*Sender*/) { Form3->Show(); }
