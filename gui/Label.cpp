/*
 * Keeps a Qt label in step with the caption, alignment and size settings, and turns a left press
 * followed by a release into a click. Changes to the caption or to AutoSize end in AdjustSize,
 * which measures the text in the label's current font.
 */
#include "gui/Label.h"

#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>

TLabel::TLabel(TForm& form) : TControl(form, new QLabel) {
  // Without this Qt could take a caption with tags in it for rich text.
  Label()->setTextFormat(Qt::PlainText);
  SetAlignment(alignment_);
}

QLabel* TLabel::Label() const { return static_cast<QLabel*>(Widget()); }

void TLabel::SetCaption(const std::string& caption) {
  caption_ = caption;
  Label()->setText(QString::fromStdString(caption));
  AdjustSize();
}

void TLabel::SetAutoSize(bool on) {
  autoSize_ = on;
  AdjustSize();
}

void TLabel::SetAlignment(TAlignment alignment) {
  alignment_ = alignment;
  Qt::Alignment h = Qt::AlignLeft;
  if (alignment == TAlignment::taCenter) h = Qt::AlignHCenter;
  if (alignment == TAlignment::taRightJustify) h = Qt::AlignRight;
  Label()->setAlignment(h | Qt::AlignTop);
}

void TLabel::AdjustSize() {
  // While loading, the size is left alone; Loaded calls this again.
  if (!autoSize_ || Loading()) return;
  const QFontMetrics metrics(Label()->font());
  // An empty label keeps the size of one blank, so that it can still be found.
  const QString text = caption_.empty() ? QStringLiteral(" ") : QString::fromStdString(caption_);
  Label()->resize(metrics.horizontalAdvance(text), metrics.height());
}

bool TLabel::WidgetEvent(QEvent* event) {
  const auto type = event->type();
  if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease) {
    const auto* e = static_cast<QMouseEvent*>(event);
    if (e->button() != Qt::LeftButton) return false;
    if (type == QEvent::MouseButtonPress) {
      pressed_ = true;
    } else if (pressed_) {
      pressed_ = false;
      // A release outside the label gives no click; pressed_ is already cleared, so a press counts
      // once at most.
      if (Label()->rect().contains(e->position().toPoint())) Click();
    }
    return true;
  }
  return TControl::WidgetEvent(event);
}
