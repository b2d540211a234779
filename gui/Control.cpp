/*
 * Binds a control to a Qt widget that becomes a child of the form's window. An event filter offers
 * the widget's events to WidgetEvent first, and a true result keeps them from the widget. Setters
 * record a value and push it to the widget; font and background colours share one palette, so
 * changing one must preserve the other.
 */
#include "gui/Control.h"

#include <QEvent>
#include <QMouseEvent>

#include "gui/Form.h"
#include "gui/ProgramState.h"

namespace {
// Reads the buttons held during the event: a drag with left and Shift down gives ssShift | ssLeft.
TShiftState ShiftOf(const QMouseEvent& e) {
  TShiftState s = 0;
  if (e.modifiers() & Qt::ShiftModifier) s |= ssShift;
  if (e.modifiers() & Qt::AltModifier) s |= ssAlt;
  if (e.modifiers() & Qt::ControlModifier) s |= ssCtrl;
  if (e.buttons() & Qt::LeftButton) s |= ssLeft;
  if (e.buttons() & Qt::RightButton) s |= ssRight;
  if (e.buttons() & Qt::MiddleButton) s |= ssMiddle;
  return s;
}
}  // namespace

class TControl::EventFilter : public QObject {
 public:
  explicit EventFilter(TControl& control) : control_(control) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == control_.widget_ && control_.WidgetEvent(event)) return true;
    return QObject::eventFilter(watched, event);
  }

 private:
  TControl& control_;
};

TControl::TControl(TForm& form, QWidget* widget)
    : TComponent(&form), widget_(widget), filter_(std::make_unique<EventFilter>(*this)) {
  widget_->setParent(form.Window());
  // Otherwise a mouse event this widget ignores would travel on to its parent.
  widget_->setAttribute(Qt::WA_NoMousePropagation);
  widget_->installEventFilter(filter_.get());
  // Any change to the control's own font ends its use of the parent's.
  font_.OnChange = [this] {
    parentFont_ = false;
    FontChanged();
  };
}

TControl::~TControl() {
  // Qt deletes child widgets with their window, so the widget may already be gone.
  if (widget_) {
    widget_->removeEventFilter(filter_.get());
    delete widget_.data();
  }
}

void TControl::SetBounds(int left, int top, int width, int height) {
  widget_->setGeometry(left, top, std::max(0, width), std::max(0, height));
}

void TControl::SetParentFont(bool on) {
  parentFont_ = on;
  if (on) {
    widget_->setFont(QFont());
    // An empty palette also drops the control's own background, hence SetColor again below.
    widget_->setPalette(QPalette());
    if (ownColor_) SetColor(color_);
    AdjustSize();
  } else {
    FontChanged();
  }
}

void TControl::FontChanged() {
  widget_->setFont(font_.ToQFont());
  QPalette palette = widget_->palette();
  const QColor text = ToQColor(font_.Color());
  palette.setColor(QPalette::WindowText, text);
  palette.setColor(QPalette::Text, text);
  palette.setColor(QPalette::ButtonText, text);
  widget_->setPalette(palette);
  AdjustSize();
}

void TControl::SetColor(TColor color) {
  color_ = color;
  ownColor_ = true;
  QPalette palette = widget_->palette();
  palette.setColor(QPalette::Window, ToQColor(color));
  widget_->setPalette(palette);
  // Without this a child widget normally leaves its Window colour unpainted.
  widget_->setAutoFillBackground(true);
}

void TControl::SetCursor(TCursor cursor) {
  cursor_ = cursor;
  if (const auto shape = ToQtCursor(cursor)) widget_->setCursor(*shape);
  else widget_->unsetCursor();
}

void TControl::SetVisible(bool on) {
  visible_ = on;
  widget_->setVisible(on);
}

void TControl::Click() {
  if (OnClick) CallEventHandler([this] { OnClick(this); });
}

void TControl::SetOnMouseMove(TEvent<TMouseMoveEvent> handler) {
  onMouseMove_ = std::move(handler);
  // Qt otherwise reports moves only while a button is held.
  if (onMouseMove_) widget_->setMouseTracking(true);
}

bool TControl::WidgetEvent(QEvent* event) {
  if (event->type() != QEvent::MouseMove || !onMouseMove_) return false;
  const auto* e = static_cast<QMouseEvent*>(event);
  // Widget coordinates, rounded: 10.6 becomes 11.
  const QPoint p = e->position().toPoint();
  const TShiftState shift = ShiftOf(*e);
  CallEventHandler([this, shift, p] { onMouseMove_(this, shift, p.x(), p.y()); });
  return true;
}

