#pragma once
// The main window: the waveform and minutes settings, the buttons that start
// the programme and open the information window, the status label, the
// picture, the timer that ends each step, and the program's tone generator.
#include <cstdint>
#include <string>

#include "gui/Button.h"
#include "gui/Edit.h"
#include "gui/Form.h"
#include "gui/Image.h"
#include "gui/Label.h"
#include "gui/RadioGroup.h"
#include "gui/Timer.h"

class TToneGen;

class TForm1 : public TForm {
 public:
  static constexpr const char* kClassName = "TForm1";
  static constexpr const char* kDescription = ":/forms/Unit1.form";
  explicit TForm1(TComponent* Owner);

  TButton* Button2 = nullptr;
  TImage* Image1 = nullptr;
  TRadioGroup* RadioGroup1 = nullptr;
  TLabel* Label1 = nullptr;
  TTimer* Timer1 = nullptr;
  TToneGen* ToneGen1 = nullptr;
  TButton* Button5 = nullptr;
  TEdit* Edit1 = nullptr;
  TLabel* Label2 = nullptr;
  TLabel* Label3 = nullptr;

  void RadioGroup1Click(TComponent* Sender);
  void Button5Click(TComponent* Sender);
  void Timer1Timer(TComponent* Sender);
  void Button2Click(TComponent* Sender);

 private:
  void RestartStepCount(uint32_t periodMs);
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
