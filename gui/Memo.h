#pragma once
// TMemo: multi-line text, here read-only and word-wrapped without scroll
// bars as the descriptions store it. The user can select and copy the text.
#include <string>
#include <vector>

#include "gui/Control.h"

class QPlainTextEdit;

// Which scroll bars the memo always shows.
enum class TScrollStyle : uint8_t { ssNone, ssHorizontal, ssVertical, ssBoth };

class TMemo : public TControl {
 public:
  explicit TMemo(TForm& form);
  const std::vector<std::string>& Lines() const { return lines_; }
  void SetLines(std::vector<std::string> lines);
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool on);
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool on);
  TScrollStyle ScrollBars() const { return scrollBars_; }
  void SetScrollBars(TScrollStyle scrollBars);
  // Shorter than stored (its window shrunk to fit the screen): a vertical
  // scroll bar shows when the text no longer fits, so none of it is lost.
  void SetGivingWay(bool on);
  QPlainTextEdit* TextEdit() const;

 private:
  std::vector<std::string> lines_;
  bool readOnly_ = false;
  void ApplyScrollBars();

  bool wordWrap_ = true;
  TScrollStyle scrollBars_ = TScrollStyle::ssNone;
  bool givingWay_ = false;
};
