#include "gui/ProgressBar.h"

#include <QProgressBar>
#include <algorithm>

TProgressBar::TProgressBar(TForm& form) : TControl(form, new QProgressBar) {
  Bar()->setRange(0, 100);
  Bar()->setValue(0);
  Bar()->setTextVisible(false);
}

QProgressBar* TProgressBar::Bar() const { return static_cast<QProgressBar*>(Widget()); }
// Qt resets the bar below its minimum when a new range leaves the value out;
// the position stays within the range.
int TProgressBar::Position() const { return std::clamp(Bar()->value(), Min(), Max()); }
void TProgressBar::SetPosition(int position) { Bar()->setValue(std::clamp(position, Min(), Max())); }
int TProgressBar::Min() const { return Bar()->minimum(); }
int TProgressBar::Max() const { return Bar()->maximum(); }
void TProgressBar::SetRange(int min, int max) { Bar()->setRange(min, max); }
