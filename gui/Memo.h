#pragma once
// TMemo: multi-line text, here read-only and word-wrapped without scroll
// bars as the descriptions store it. The user can select and copy the text.
#include <string>
#include <vector>

#include "gui/Control.h"

class QPlainTextEdit;

class TMemo : public TControl {
 public:
  explicit TMemo(TForm& form);
  const std::vector<std::string>& Lines() const { return lines_; }
  void SetLines(std::vector<std::string> lines);
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool on);
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool on);
  QPlainTextEdit* TextEdit() const;
  void ReadProperty(const component::PropertyEntry& property, TFormReader& reader) override;

 private:
  std::vector<std::string> lines_;
  bool readOnly_ = false;
  bool wordWrap_ = true;
};
