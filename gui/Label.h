#pragma once
// TLabel: a line of text. With AutoSize (the default) it is sized to its
// text, keeping its left edge; an empty label is as wide as one blank.
// A click (press and release of the left button over it) calls OnClick.
#include <string>

#include "gui/Control.h"

class QLabel;

enum class TAlignment : uint8_t { taLeftJustify, taRightJustify, taCenter };

class TLabel : public TControl {
 public:
  explicit TLabel(TForm& form);
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool on);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment alignment);
  QLabel* Label() const;

 protected:
  bool WidgetEvent(QEvent* event) override;
  void AdjustSize() override;
  void Loaded() override { AdjustSize(); }

 private:
  std::string caption_;
  bool autoSize_ = true;
  bool pressed_ = false;
  TAlignment alignment_ = TAlignment::taLeftJustify;
};
