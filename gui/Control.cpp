#include "gui/Control.h"

#include <QEvent>
#include <QMouseEvent>

#include "gui/Application.h"
#include "gui/Form.h"

namespace {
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
  widget_->setAttribute(Qt::WA_NoMousePropagation);
  widget_->installEventFilter(filter_.get());
  font_.OnChange = [this] {
    parentFont_ = false;
    FontChanged();
  };
}

TControl::~TControl() {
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

bool TControl::WidgetEvent(QEvent* event) {
  if (event->type() != QEvent::MouseMove || !OnMouseMove) return false;
  const auto* e = static_cast<QMouseEvent*>(event);
  const QPoint p = e->position().toPoint();
  const TShiftState shift = ShiftOf(*e);
  CallEventHandler([this, shift, p] { OnMouseMove(this, shift, p.x(), p.y()); });
  return true;
}

void TControl::ReadProperty(const component::PropertyEntry& p, TFormReader& r) {
  const std::string& n = p.name;
  if (n == "Left") widget_->move(r.Integer(p), widget_->y());
  else if (n == "Top") widget_->move(widget_->x(), r.Integer(p));
  else if (n == "Width") widget_->resize(std::max(0, r.Integer(p)), widget_->height());
  else if (n == "Height") widget_->resize(widget_->width(), std::max(0, r.Integer(p)));
  else if (n == "Font.Charset") font_.SetCharset(r.Integer(p));
  else if (n == "Font.Color") font_.SetColor(r.Color(p));
  else if (n == "Font.Height") font_.SetHeight(r.Integer(p));
  else if (n == "Font.Name") font_.SetName(r.String(p));
  else if (n == "Font.Style") font_.SetStyle(r.FontStyles(p));
  else if (n == "ParentFont") SetParentFont(r.Boolean(p));
  else if (n == "Color") SetColor(r.Color(p));
  else if (n == "Cursor") SetCursor(r.Cursor(p));
  else if (n == "TabOrder") SetTabOrder(r.Integer(p));
  else if (n == "Visible") SetVisible(r.Boolean(p));
  else if (n == "OnClick") OnClick = r.NotifyHandler(p);
  else if (n == "OnMouseMove") {
    OnMouseMove = r.MouseMoveHandler(p);
    widget_->setMouseTracking(true);
  } else {
    TStoredProperties::ReadProperty(p, r);
  }
}
