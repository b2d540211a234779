#pragma once
// The progress dialog of a programme run: the frequency being played, the
// progress through the programme, and "Megszakít" to cut the step short.
#include "gui/Button.h"
#include "gui/Form.h"
#include "gui/Label.h"
#include "gui/ProgressBar.h"

class Tforminf : public TForm {
 public:
  static constexpr const char* kClassName = "Tforminf";
  static constexpr const char* kDescription = ":/forms/Unit2.form";
  explicit Tforminf(TComponent* Owner);

  // The stored form (Unit2.form) names the fields; each is what it shows.
  TLabel* Label1 = nullptr;              // the frequency playing, as "2479,5 Hz."
  TProgressBar* ProgressBar1 = nullptr;  // the progress through the programme: 5 a step, 0..100
  TButton* Button1 = nullptr;            // "Megszakít": cuts the step short
  TLabel* Label2 = nullptr;              // "Generált frekvencia:", the caption of Label1

  void Button1Click(TComponent* Sender);
  void FormClose(TComponent* Sender, TCloseAction& Action);
};

extern Tforminf* forminf;
