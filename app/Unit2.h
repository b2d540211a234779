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

  TLabel* Label1 = nullptr;
  TProgressBar* ProgressBar1 = nullptr;
  TButton* Button1 = nullptr;
  TLabel* Label2 = nullptr;

  void Button1Click(TComponent* Sender);
  void FormClose(TComponent* Sender, TCloseAction& Action);
};

extern Tforminf* forminf;
