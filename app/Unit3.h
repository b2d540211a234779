#pragma once
// The information window: a fixed text about the program and a link label
// that opens the maker's web address.
#include "gui/Form.h"
#include "gui/Label.h"
#include "gui/Memo.h"

class TForm3 : public TForm {
 public:
  static constexpr const char* kClassName = "TForm3";
  static constexpr const char* kDescription = ":/forms/Unit3.form";
  explicit TForm3(TComponent* Owner);

  // The stored form (Unit3.form) names the fields; each is what it shows.
  TMemo* Memo1 = nullptr;   // the fixed text about the program
  TLabel* Label1 = nullptr;  // the maker's web address, a link: blue under the pointer, opened by a click

  void Label1MouseMove(TComponent* Sender, TShiftState Shift, int X, int Y);
  void FormMouseMove(TComponent* Sender, TShiftState Shift, int X, int Y);
  void Label1Click(TComponent* Sender);
};

extern TForm3* Form3;
