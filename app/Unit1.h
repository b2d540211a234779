#pragma once
// The main window: the waveform and minutes settings, the buttons that start
// the programme and open the information window, the status label, the
// picture, the timer that ends each step, and the program's tone generator.
#include <cstdint>
#include <functional>
#include <string>

#include <QElapsedTimer>

#include "gui/Button.h"
#include "gui/Edit.h"
#include "gui/Form.h"
#include "gui/Image.h"
#include "gui/Label.h"
#include "gui/RadioGroup.h"
#include "gui/Timer.h"
#include "programme/Programme.h"
#include "programme/ProgrammePlan.h"

class TToneGen;

class TForm1 : public TForm {
 public:
  static constexpr const char* kClassName = "TForm1";
  static constexpr const char* kDescription = ":/forms/Unit1.form";
  explicit TForm1(TComponent* Owner);

  // The stored form (Unit1.form) names the fields; each is what it shows.
  TButton* Button2 = nullptr;          // "Információ": opens the information window (Form3)
  TImage* Image1 = nullptr;            // the picture above the status line
  TRadioGroup* RadioGroup1 = nullptr;  // "Hullámforma": square (0, the default) or sine (1)
  TLabel* Label1 = nullptr;            // the status line: the step playing, then "End"
  TTimer* Timer1 = nullptr;            // ends the running step after its minutes
  TToneGen* ToneGen1 = nullptr;        // the program's one tone generator, looping each step's tone
  TButton* Button5 = nullptr;          // "Frekvencia generálás": starts the programme
  TEdit* Edit1 = nullptr;              // the minutes each step lasts ("3")
  TLabel* Label2 = nullptr;            // "Perc / frekvencia", the caption of Edit1
  TLabel* Label3 = nullptr;            // "(3 perc alapbeállítás)", the minutes' default

  void RadioGroup1Click(TComponent* Sender);
  void Button5Click(TComponent* Sender);
  void Timer1Timer(TComponent* Sender);
  void Button2Click(TComponent* Sender);

  // The programme the start button runs: the built-in twenty steps, or a
  // programme file's (whose title the status label shows until a run).
  void OpenProgramme(Programme programme);
  const Programme& RunProgramme() const { return programme_; }
  bool ProgrammeFromFile() const { return fromFile_; }
  int StepCount() const { return static_cast<int>(programme_.steps.size()); }

  // The run as the desktop's media controls and the main window's close see
  // and drive it.
  bool Running() const { return runStep_ != 0; }
  int RunStep() const { return runStep_; }  // 1 to StepCount() during a run, 0 when idle
  // The running step as it plays: its frequency's texts, length, waveform.
  const PlannedStep& CurrentStep() const { return current_; }
  // The running step's length (0: it ends only when cut short) and how long
  // it has played.
  uint32_t StepPeriodMs() const { return Running() ? stepPeriodMs_ : 0; }
  int64_t StepElapsedMs() const;
  // Cuts the running step short, as "Megszakít" does.
  void NextStep();
  // Ends the whole run: the tone stops, the dialog closes, "End" shows.
  void StopRun();
  // As a close of the main window: ends a run first, then the program.
  void CloseProgram();
  // Called when a step has begun and when the run is over.
  std::function<void()> OnRunChanged;

 private:
  void RestartStepCount(uint32_t periodMs);
  void RunChanged();

  Programme programme_ = BuiltinProgramme();
  bool fromFile_ = false;
  PlannedStep current_;
  int runStep_ = 0;
  uint32_t stepPeriodMs_ = 0;
  QElapsedTimer stepStarted_;
  bool stopRequested_ = false;
  bool quitAfterRun_ = false;
};

extern TForm1* Form1;

// Copies the window's settings into ToneGen1 at the start of a step: loops
// the tone, checks the minutes field (throws EConvertError when it is not a
// whole number of minutes, 0 to kMaxMinutes) and sets the waveform.
void ApplySettings();

// The longest step whose period in milliseconds fits a signed 32-bit count.
constexpr int kMaxMinutes = 35791;
// The minutes field as a number of minutes; throws EConvertError for a text
// that is not a whole number, or not 0 to kMaxMinutes.
int MinutesFromText(const std::string& text);
