#include "gui/Form.h"

#include <cmath>

#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <optional>

#include "gui/ControlsFit.h"
#include "gui/Memo.h"
#include "gui/ModalInput.h"
#include "gui/ProgramState.h"
#include "gui/SysUtils.h"
#include "gui/X11ModalState.h"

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
  // The window manager's frame arrives after the window is shown, and with
  // it the window moves (and may be resized).
  void moveEvent(QMoveEvent* event) override {
    QWidget::moveEvent(event);
    form_.WindowFramed();
  }
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    form_.FitControls();
    form_.WindowFramed();
  }
  // Keys that no control took. A held Escape closes one window, not each
  // one that opens after it.
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && form_.CloseOnEscape()) {
      if (!event->isAutoRepeat()) form_.WindowCloseRequested();
      return;
    }
    QWidget::keyPressEvent(event);
  }

 private:
  TForm& form_;
};

namespace {
// Room kept for the panels of a desktop that does not say where they are:
// a top bar or a task bar as tall as desktops draw them.
constexpr int kUntoldPanels = 48;

// The frame the window manager gave the last window it framed: the best
// guess for the next window's, so that it opens at its size at once.
QMargins g_frameGuess;

QMargins FrameOf(const QWidget& window) {
  // There is no native window before the first showing, so the margins are null until then.
  const QWindow* handle = window.windowHandle();
  return handle != nullptr ? handle->frameMargins() : QMargins();
}
}  // namespace

TForm::TForm(TComponent* owner) : TComponent(owner), window_(std::make_unique<FormWindow>(*this)) {
  window_->setAttribute(Qt::WA_QuitOnClose, false);  // the application decides when to end
  // Callers change the font through the reference Font() returns, so this callback is how the form
  // learns of it.
  font_.OnChange = [this] { ApplyFont(); };
  ApplyFont();
  SetColor(color_);
  if (!Program().icon.isNull()) window_->setWindowIcon(Program().icon);
}

TForm::~TForm() {
  if (modalLoop_ != nullptr) modalLoop_->exit();
  // Destroyed here, while the members its event overrides reach through form_ still exist. The
  // controls' widgets go with it, which clears the controls' QPointers.
  window_.reset();
}

QWidget* TForm::Window() const { return window_.get(); }

void TForm::Show() {
  PlaceBeforeShow();
  BelongToMainWindow();
  window_->show();
  WindowFramed();  // some window systems know the frame at once
  window_->raise();
  window_->activateWindow();
}

void TForm::Hide() { window_->hide(); }

// Every other form belongs to the main window (its transient parent on X11,
// its parent on Wayland), as a desktop's dialogs do: the window manager
// keeps it above its owner, gives a modal one the keyboard back when the
// owner is clicked, and floats it on a tiling manager. Set before each
// showing, as Wayland makes the window anew each time.
void TForm::BelongToMainWindow() {
  TForm* main = Program().mainForm;
  if (main == nullptr || main == this) return;
  // A dialog to the window system (X11 names the owner of no other kind),
  // with the frame and title-bar buttons of any other window.
  constexpr Qt::WindowFlags kOwned = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                     Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint;
  if (window_->windowFlags() != kOwned) window_->setWindowFlags(kOwned);
  main->Window()->winId();  // makes the native windows, shown or not
  window_->winId();
  QWindow* owner = main->Window()->windowHandle();
  if (window_->windowHandle()->transientParent() != owner) window_->windowHandle()->setTransientParent(owner);
}

bool TForm::Visible() const { return window_->isVisible(); }

int TForm::ShowModal() {
  if (Visible() || Modal()) throw EInvalidOperation("Cannot make a visible window modal");
  if (Program().ending) return mrCancel;
  modalResult_ = mrNone;
  // Where the window system keeps a modal window's input (X11), Qt marks
  // the window modal for it; elsewhere the program guards the input itself.
  const bool guarded = !WindowSystemKeepsModalInput();
  window_->setWindowModality(guarded ? Qt::NonModal : Qt::ApplicationModal);
  Show();
  if (!guarded) AskModalStateOnX11(*window_);
  std::optional<ModalInputGuard> guard;
  QMetaObject::Connection keepFocus;
  if (guarded) {
    guard.emplace(*window_);
    keepFocus = QObject::connect(qApp, &QGuiApplication::focusWindowChanged, window_.get(), [this](QWindow* focus) {
      AskFocusBack(focus);
    });
  }
  QEventLoop loop;
  modalLoop_ = &loop;
  struct Reset {
    TForm& form;
    QMetaObject::Connection& keepFocus;
    ~Reset() {
      QObject::disconnect(keepFocus);
      form.modalLoop_ = nullptr;
      form.window_->hide();
      form.window_->setWindowModality(Qt::NonModal);
    }
  } reset{*this, keepFocus};
  for (;;) {
    loop.exec(QEventLoop::DialogExec);
    if (Program().ending) modalResult_ = mrCancel;
    if (modalResult_ != mrNone && CloseModal()) break;
  }
  return modalResult_;
}

// A click on a window that the guarded modal form blocks gave that window
// the keyboard: ask for it back (a compositor may refuse; the guard then
// sends the keys on). Not while a message box of the form's is open.
void TForm::AskFocusBack(QWindow* focus) {
  if (focus == nullptr || focus == window_->windowHandle() || QGuiApplication::modalWindow() != nullptr) return;
  if (focus->transientParent() == window_->windowHandle()) return;
  QTimer::singleShot(0, window_.get(), [this] {
    window_->raise();
    window_->activateWindow();
  });
}

// The end of a modal showing: OnClose may keep the form open (caNone).
bool TForm::CloseModal() {
  TCloseAction action = TCloseAction::caHide;
  if (OnClose) OnClose(this, action);
  // Clearing the result makes ShowModal wait for a new one. Once the program is ending, caNone no
  // longer holds the form open.
  if (action == TCloseAction::caNone && !Program().ending) {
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
    // OnClose is not called here; CloseModal calls it once the loop has stopped, so it is asked
    // only once.
    SetModalResult(mrCancel);
    return;
  }
  const bool isMain = Program().mainForm == this;
  TCloseAction action = isMain ? TCloseAction::caFree : TCloseAction::caHide;
  if (OnClose) OnClose(this, action);
  // Every action except caNone has the same effect: the main form ends the program, any other is
  // hidden and not destroyed.
  if (action == TCloseAction::caNone) return;
  if (isMain) EndProgram();
  else Hide();
}

void TForm::WindowCloseRequested() {
  CallEventHandler([this] { Close(); });
}

void TForm::WindowMouseMoved(TShiftState shift, int x, int y) {
  if (onMouseMove_) CallEventHandler([this, shift, x, y] { onMouseMove_(this, shift, x, y); });
}

std::string TForm::Caption() const { return window_->windowTitle().toStdString(); }
void TForm::SetCaption(const std::string& caption) { window_->setWindowTitle(QString::fromStdString(caption)); }

// Before the first showing the stored bounds; then the window's own.
int TForm::Left() const { return bounds_.Pending() ? bounds_.Outer().x() : window_->frameGeometry().x(); }
int TForm::Top() const { return bounds_.Pending() ? bounds_.Outer().y() : window_->frameGeometry().y(); }
int TForm::Width() const { return bounds_.Pending() ? bounds_.Outer().width() : window_->frameGeometry().width(); }
int TForm::Height() const {
  return bounds_.Pending() ? bounds_.Outer().height() : window_->frameGeometry().height();
}

void TForm::SetBounds(int left, int top, int width, int height) {
  // The single-side setters come here with the other three values from the getters. With pending
  // bounds of 10, 20, 300, 200, SetWidth(400) passes 10, 20, 400, 200. A hidden window is placed
  // at its next Show.
  bounds_.Set(QRect(left, top, width, height));
  if (window_->isVisible()) PlaceBeforeShow();
}

void TForm::PlaceBeforeShow() {
  const QMargins frame = FrameOf(*window_);
  const QMargins guess = frame.isNull() ? g_frameGuess : frame;
  if (const auto placement = bounds_.BeforeShow(guess, ScreenArea())) Apply(*placement);
}

// The free area of the screen the stored bounds open on (Qt's logical
// pixels, so larger text shrinks it): the screen under their centre, or
// the window's own.
QRect TForm::ScreenArea() const {
  const QScreen* screen = QGuiApplication::screenAt(bounds_.Outer().center());
  if (screen == nullptr) screen = window_->screen();
  if (screen == nullptr) return {};
  QRect area = screen->availableGeometry();
  // Wayland tells a program nothing of the desktop's panels (the whole
  // output reads as free): keep room for one there.
  if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")) && area == screen->geometry())
    area.adjust(0, 0, 0, -kUntoldPanels);
  // At a fractional scale Qt rounds the frame to logical pixels: a pixel of
  // room keeps a window fitted to the edge from ending past it.
  const qreal ratio = screen->devicePixelRatio();
  if (ratio != std::floor(ratio)) area.adjust(0, 0, -1, -1);
  return area;
}

void TForm::WindowFramed() {
  if (!window_->isVisible()) return;
  const QMargins frame = FrameOf(*window_);
  if (!frame.isNull()) g_frameGuess = frame;
  const bool normal = (window_->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) == 0;
  if (const auto placement = bounds_.FrameKnown(frame, window_->frameGeometry().topLeft(), normal))
    Apply(*placement);
}

void TForm::Apply(const OuterBounds::Placement& placement) {
  // Position counts the frame, size does not: QWidget::move places the frame's corner, resize sets
  // the client area.
  window_->move(placement.framePosition);
  window_->resize(placement.clientSize);
}

// A client shorter than the controls reach (the window was shrunk to fit
// the screen): the memo gives way so the controls below it stay in the
// window; a client tall enough again shows them as they were. Until then
// the controls are the program's: their bounds are read afresh each time.
void TForm::FitControls() {
  if (!squeezed_) {
    designed_.clear();
    for (TComponent* component : Components())
      if (auto* control = dynamic_cast<TControl*>(component))
        designed_.push_back({control, QRect(control->Left(), control->Top(), control->Width(), control->Height())});
  }
  std::vector<QRect> bounds;
  int giving = -1;
  for (const auto& [control, designed] : designed_) {
    if (dynamic_cast<TMemo*>(control) != nullptr &&
        (giving < 0 || designed.height() > bounds[static_cast<size_t>(giving)].height()))
      giving = static_cast<int>(bounds.size());
    bounds.push_back(designed);
  }
  if (giving < 0) return;
  const std::vector<QRect> fitted = controls_fit::Fitted(bounds, giving, window_->height());
  const bool squeeze = fitted != bounds;
  if (!squeeze && !squeezed_) return;
  squeezed_ = squeeze;
  for (size_t i = 0; i < fitted.size(); ++i)
    if (designed_[i].first->Widget()->geometry() != fitted[i]) designed_[i].first->Widget()->setGeometry(fitted[i]);
  static_cast<TMemo*>(designed_[static_cast<size_t>(giving)].first)->SetGivingWay(squeeze);
}

void TForm::ApplyFont() {
  window_->setFont(font_.ToQFont());
  // Starts from the current palette, so that the background set by SetColor survives; SetColor
  // does the same for the text colour.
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
  // A cursor without a Qt shape falls back to the inherited one.
  if (const auto shape = ToQtCursor(cursor)) window_->setCursor(*shape);
  else window_->unsetCursor();
}

const std::any* TForm::FindMethod(const std::string& name) const {
  const auto it = methods_.find(name);
  // Points into methods_, so it is valid only while that entry exists.
  return it == methods_.end() ? nullptr : &it->second;
}

bool TForm::BindField(const std::string& name, TComponent* component) {
  const auto it = fields_.find(name);
  // An unpublished name counts as success. A component of the wrong class leaves the field null
  // and returns false.
  return it == fields_.end() || it->second(component);
}

void TForm::ClearFields() {
  for (auto& [name, bind] : fields_) bind(nullptr);
}

void TForm::SetOnMouseMove(TEvent<TMouseMoveEvent> handler) {
  onMouseMove_ = std::move(handler);
  // Without tracking, Qt reports moves only while a button is down. It stays on when the handler
  // is cleared; WindowMouseMoved then calls nothing.
  if (onMouseMove_) window_->setMouseTracking(true);
}
