#pragma once
// TControl: a visual control placed on a form, backed by one Qt widget.
//
// The form (its owner) destroys the control; the control deletes its widget
// unless the form's window, the widget's Qt parent, has already done so.
// Bounds are in the form's client pixels. A control uses the form's font
// until a font property of its own is stored or set (ParentFont false).
// Mouse moves and clicks over a control go to the control only, never on
// to the form underneath. Its stored properties are in the class tables
// (ControlClasses.cpp).
#include <memory>

#include <QPointer>
#include <QWidget>

#include "component/Component.h"
#include "gui/Events.h"
#include "gui/Graphics.h"

class TForm;
class QEvent;

class TControl : public TComponent {
 public:
  TControl(TForm& form, QWidget* widget);
  ~TControl() override;

  QWidget* Widget() const { return widget_; }

  int Left() const { return widget_->x(); }
  int Top() const { return widget_->y(); }
  int Width() const { return widget_->width(); }
  int Height() const { return widget_->height(); }
  void SetBounds(int left, int top, int width, int height);

  TFont& Font() { return font_; }
  const TFont& Font() const { return font_; }
  bool ParentFont() const { return parentFont_; }
  void SetParentFont(bool on);
  TColor Color() const { return color_; }
  void SetColor(TColor color);
  // True once a colour of its own has been set (else it shows its form's).
  bool OwnColor() const { return ownColor_; }
  TCursor Cursor() const { return cursor_; }
  void SetCursor(TCursor cursor);
  int TabOrder() const { return tabOrder_; }
  void SetTabOrder(int order) { tabOrder_ = order; }
  bool Visible() const { return visible_; }
  void SetVisible(bool on);

  TEvent<TNotifyEvent> OnClick;
  const TEvent<TMouseMoveEvent>& OnMouseMove() const { return onMouseMove_; }
  // Mouse moves over the control are followed once it has a handler.
  void SetOnMouseMove(TEvent<TMouseMoveEvent> handler);

 protected:
  // Calls OnClick as the message loop calls a handler.
  void Click();
  // Widget events the control wants: mouse moves (and, for controls that
  // override it, clicks). Returns true when the event was used.
  virtual bool WidgetEvent(QEvent* event);
  // The font or its colour changed: show it.
  virtual void FontChanged();
  // Controls sized to their text recompute their size here.
  virtual void AdjustSize() {}

 private:
  class EventFilter;
  QPointer<QWidget> widget_;
  std::unique_ptr<EventFilter> filter_;
  TFont font_;
  bool parentFont_ = true;
  TColor color_ = clBtnFace;
  bool ownColor_ = false;
  TCursor cursor_ = crDefault;
  int tabOrder_ = -1;
  bool visible_ = true;
  TEvent<TMouseMoveEvent> onMouseMove_;
};
