#pragma once
// TProgressBar: a horizontal bar showing Position between Min and Max.
#include "gui/Control.h"

class QProgressBar;

class TProgressBar : public TControl {
 public:
  explicit TProgressBar(TForm& form);
  int Position() const;
  void SetPosition(int position);
  int Min() const;
  int Max() const;
  void SetRange(int min, int max);
  QProgressBar* Bar() const;
};
