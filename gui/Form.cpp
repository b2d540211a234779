#include "gui/Form.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QFile>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <vector>

#include "gui/Application.h"
#include "gui/Control.h"
#include "gui/SysUtils.h"

class TForm::FormWindow : public QWidget {
 public:
  explicit FormWindow(TForm& form) : form_(form) {}

 protected:
  void closeEvent(QCloseEvent* event) override {
    // The window system's close (title-bar button, system close command)
    // goes the same way as Close(); the form decides whether to hide.
    event->ignore();
    form_.WindowCloseRequested();
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    TShiftState shift = 0;
    if (event->buttons() & Qt::LeftButton) shift |= ssLeft;
    if (event->modifiers() & Qt::ShiftModifier) shift |= ssShift;
    const QPoint p = event->position().toPoint();
    form_.WindowMouseMoved(shift, p.x(), p.y());
  }
  void showEvent(QShowEvent* event) override {
    QWidget::showEvent(event);
    // A window manager may report the frame only now: keep the outer size.
    form_.ApplyBounds();
  }

 private:
  TForm& form_;
};

TForm::TForm(TComponent* owner) : TComponent(owner), window_(std::make_unique<FormWindow>(*this)) {
  window_->setAttribute(Qt::WA_QuitOnClose, false);  // the application decides when to end
  font_.OnChange = [this] { ApplyFont(); };
  ApplyFont();
  SetColor(color_);
  if (Application != nullptr && !Application->Icon().isNull()) window_->setWindowIcon(Application->Icon());
}

TForm::~TForm() {
  if (modalLoop_ != nullptr) modalLoop_->exit();
  window_.reset();
}

QWidget* TForm::Window() const { return window_.get(); }

void TForm::LoadDescription(const std::string& resource, const std::string& className) {
  QFile file(QString::fromStdString(resource));
  if (!file.open(QIODevice::ReadOnly)) throw EReadError("Resource " + resource + " not found");
  const QByteArray bytes = file.readAll();
  const component::ObjectEntry entry =
      component::ParseDescription(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
  TFormReader reader(*this);
  reader.ReadForm(entry, className);
}

void TForm::DescriptionLoaded() {
  ApplyBounds();
  ApplyTabOrder();
}

void TForm::ApplyTabOrder() {
  std::vector<TControl*> order;
  for (TComponent* c : Components())
    if (auto* control = dynamic_cast<TControl*>(c); control != nullptr && control->TabOrder() >= 0)
      order.push_back(control);
  std::stable_sort(order.begin(), order.end(),
                   [](TControl* a, TControl* b) { return a->TabOrder() < b->TabOrder(); });
  for (size_t i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1]->Widget(), order[i]->Widget());
  if (!order.empty()) order.front()->Widget()->setFocus(Qt::OtherFocusReason);
}

void TForm::Show() {
  window_->show();
  window_->raise();
  window_->activateWindow();
}

void TForm::Hide() { window_->hide(); }

bool TForm::Visible() const { return window_->isVisible(); }

int TForm::ShowModal() {
  if (Visible() || Modal()) throw EInvalidOperation("Cannot make a visible window modal");
  if (Application != nullptr && Application->Terminated()) return mrCancel;
  modalResult_ = mrNone;
  window_->setWindowModality(Qt::ApplicationModal);
  Show();
  QEventLoop loop;
  modalLoop_ = &loop;
  struct Reset {
    TForm& form;
    ~Reset() {
      form.modalLoop_ = nullptr;
      form.window_->hide();
      form.window_->setWindowModality(Qt::NonModal);
    }
  } reset{*this};
  for (;;) {
    loop.exec(QEventLoop::DialogExec);
    if (Application != nullptr && Application->Terminated()) modalResult_ = mrCancel;
    if (modalResult_ != mrNone && CloseModal()) break;
  }
  return modalResult_;
}

// The end of a modal showing: OnClose may keep the form open (caNone).
bool TForm::CloseModal() {
  TCloseAction action = TCloseAction::caHide;
  if (OnClose) OnClose(this, action);
  if (action == TCloseAction::caNone && !(Application != nullptr && Application->Terminated())) {
    modalResult_ = mrNone;
    return false;
  }
  return true;
}

void TForm::SetModalResult(int result) {
  modalResult_ = result;
  if (modalLoop_ != nullptr && result != mrNone) modalLoop_->exit();
}

void TForm::Close() {
  if (Modal()) {
    SetModalResult(mrCancel);
    return;
  }
  const bool isMain = Application != nullptr && Application->MainForm() == this;
  TCloseAction action = isMain ? TCloseAction::caFree : TCloseAction::caHide;
  if (OnClose) OnClose(this, action);
  if (action == TCloseAction::caNone) return;
  if (isMain) Application->Terminate();
  else Hide();
}

void TForm::WindowCloseRequested() {
  CallEventHandler([this] { Close(); });
}

void TForm::WindowMouseMoved(TShiftState shift, int x, int y) {
  if (OnMouseMove) CallEventHandler([this, shift, x, y] { OnMouseMove(this, shift, x, y); });
}

std::string TForm::Caption() const { return window_->windowTitle().toStdString(); }
void TForm::SetCaption(const std::string& caption) { window_->setWindowTitle(QString::fromStdString(caption)); }

int TForm::Left() const { return window_->frameGeometry().x(); }
int TForm::Top() const { return window_->frameGeometry().y(); }
int TForm::Width() const { return window_->frameGeometry().width(); }
int TForm::Height() const { return window_->frameGeometry().height(); }

void TForm::SetBounds(int left, int top, int width, int height) {
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  ApplyBounds();
}

void TForm::ApplyBounds() {
  QMargins frame;
  if (const QWindow* handle = window_->windowHandle(); handle != nullptr) frame = handle->frameMargins();
  window_->move(left_, top_);
  window_->resize(std::max(1, width_ - frame.left() - frame.right()),
                  std::max(1, height_ - frame.top() - frame.bottom()));
}

void TForm::ApplyFont() {
  window_->setFont(font_.ToQFont());
  QPalette palette = window_->palette();
  palette.setColor(QPalette::WindowText, ToQColor(font_.Color()));
  window_->setPalette(palette);
}

void TForm::SetColor(TColor color) {
  color_ = color;
  QPalette palette = window_->palette();
  palette.setColor(QPalette::Window, ToQColor(color));
  window_->setPalette(palette);
}

void TForm::SetCursor(TCursor cursor) {
  cursor_ = cursor;
  if (const auto shape = ToQtCursor(cursor)) window_->setCursor(*shape);
  else window_->unsetCursor();
}

const TMethod* TForm::FindMethod(const std::string& name) const {
  const auto it = methods_.find(name);
  return it == methods_.end() ? nullptr : &it->second;
}

bool TForm::BindField(const std::string& name, TComponent* component) {
  const auto it = fields_.find(name);
  return it == fields_.end() || it->second(component);
}

void TForm::ReadProperty(const component::PropertyEntry& p, TFormReader& r) {
  const std::string& n = p.name;
  if (n == "Left") left_ = r.Integer(p);
  else if (n == "Top") top_ = r.Integer(p);
  else if (n == "Width") width_ = r.Integer(p);
  else if (n == "Height") height_ = r.Integer(p);
  else if (n == "Caption") SetCaption(r.String(p));
  else if (n == "Color") SetColor(r.Color(p));
  else if (n == "Cursor") SetCursor(r.Cursor(p));
  else if (n == "Font.Charset") font_.SetCharset(r.Integer(p));
  else if (n == "Font.Color") font_.SetColor(r.Color(p));
  else if (n == "Font.Height") font_.SetHeight(r.Integer(p));
  else if (n == "Font.Name") font_.SetName(r.String(p));
  else if (n == "Font.Style") font_.SetStyle(r.FontStyles(p));
  else if (n == "PixelsPerInch" || n == "TextHeight") r.Integer(p);  // designed for 96 ppi; kept as pixels
  else if (n == "OnMouseMove") {
    OnMouseMove = r.MouseMoveHandler(p);
    window_->setMouseTracking(true);
  } else if (n == "OnClose") {
    OnClose = r.CloseHandler(p);
  } else {
    TStoredProperties::ReadProperty(p, r);
  }
}
