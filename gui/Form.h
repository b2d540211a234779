#pragma once
// TForm: a window built from its stored description.
//
// A form owns its controls and non-visual components; its window (a Qt
// top-level widget) is the Qt parent of the controls' widgets. A derived
// form publishes its component fields and its handler methods by name in its
// constructor; the form reader (Reader.h) binds them while it loads the
// description, and the form's stored properties are in its class table
// (FormClass.cpp).
//
// Showing: Show() makes the window visible and brings it to the front (it is
// never a second window); ShowModal() shows it application-modal and runs a
// nested message loop until the form is closed, while the other windows
// take no input (ModalInput.h: also where the window system keeps no modal
// window's input). Every form but the main one belongs to the main window
// (its transient parent), so that the desktop keeps it above the main
// window and floats it on a tiling manager. Closing: Close() and the
// window's own close button end a
// modal showing, hide a secondary form, and end the program for the main
// form. OnClose may change what happens (caNone keeps the form open).
//
// Sizes and positions are the window's outer ones, frame included. The
// stored bounds are applied when the window is first shown (see
// OuterBounds); after that the user may move and resize it, and it stays
// where the user left it when hidden and shown again.
//
// The keyboard: when the window opens, the focus is on the first control in
// tab order that can take it; Enter and Space press a focused button; with
// CloseOnEscape, Escape acts as the window's close button.
#include <any>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "component/Component.h"
#include "gui/Events.h"
#include "gui/Graphics.h"
#include "gui/OuterBounds.h"

class QWidget;
class QEventLoop;
class QWindow;
class TControl;

constexpr int mrNone = 0;
constexpr int mrOk = 1;
constexpr int mrCancel = 2;

class TForm : public TComponent {
 public:
  explicit TForm(TComponent* owner);
  ~TForm() override;

  // The top-level window (and the client area the controls sit on).
  QWidget* Window() const;

  // The class its description names (TForm1); "TForm" until one is read.
  const std::string& ClassName() const { return className_; }
  void SetClassName(std::string className) { className_ = std::move(className); }

  void Show();
  void Hide();
  int ShowModal();
  void Close();
  bool Visible() const;
  bool Modal() const { return modalLoop_ != nullptr; }
  int ModalResult() const { return modalResult_; }
  void SetModalResult(int result);

  std::string Caption() const;
  void SetCaption(const std::string& caption);
  // Outer bounds in screen pixels.
  int Left() const;
  int Top() const;
  int Width() const;
  int Height() const;
  void SetBounds(int left, int top, int width, int height);
  void SetLeft(int left) { SetBounds(left, Top(), Width(), Height()); }
  void SetTop(int top) { SetBounds(Left(), top, Width(), Height()); }
  void SetWidth(int width) { SetBounds(Left(), Top(), width, Height()); }
  void SetHeight(int height) { SetBounds(Left(), Top(), Width(), height); }
  TFont& Font() { return font_; }
  const TFont& Font() const { return font_; }
  TColor Color() const { return color_; }
  void SetColor(TColor color);
  TCursor Cursor() const { return cursor_; }
  void SetCursor(TCursor cursor);
  bool CloseOnEscape() const { return closeOnEscape_; }
  void SetCloseOnEscape(bool on) { closeOnEscape_ = on; }
  // The screen the form was designed for; kept as stored (sizes are pixels).
  int PixelsPerInch() const { return pixelsPerInch_; }
  void SetPixelsPerInch(int ppi) { pixelsPerInch_ = ppi; }
  int TextHeight() const { return textHeight_; }
  void SetTextHeight(int height) { textHeight_ = height; }

  const TEvent<TMouseMoveEvent>& OnMouseMove() const { return onMouseMove_; }
  // Mouse moves over the window are followed once it has a handler.
  void SetOnMouseMove(TEvent<TMouseMoveEvent> handler);
  TEvent<TCloseEvent> OnClose;

  // For the reader: the published method of that name (a TNotifyEvent,
  // TMouseMoveEvent or TCloseEvent), or nullptr.
  const std::any* FindMethod(const std::string& name) const;
  // For the reader: sets the published field of that name, if any, to the
  // component (nullptr clears it). False when the field exists but holds
  // another class.
  bool BindField(const std::string& name, TComponent* component);
  // For the reader: clears every published field (after a failed load).
  void ClearFields();

 protected:
  template <class Form, class... Args>
  void PublishMethod(const std::string& name, void (Form::*method)(Args...)) {
    Form* self = static_cast<Form*>(this);
    methods_[name] = std::function<void(Args...)>(
        [self, method](Args... args) { (self->*method)(std::forward<Args>(args)...); });
  }
  template <class T>
  void PublishField(const std::string& name, T*& field) {
    fields_[name] = [&field](TComponent* c) {
      field = dynamic_cast<T*>(c);
      return c == nullptr || field != nullptr;
    };
  }

 private:
  class FormWindow;
  friend class FormWindow;
  void BelongToMainWindow();
  void AskFocusBack(QWindow* focus);
  void PlaceBeforeShow();
  void WindowFramed();
  void FitControls();
  QRect ScreenArea() const;
  void Apply(const OuterBounds::Placement& placement);
  void ApplyFont();
  void WindowCloseRequested();
  void WindowMouseMoved(TShiftState shift, int x, int y);
  bool CloseModal();

  std::unique_ptr<FormWindow> window_;
  OuterBounds bounds_;
  TFont font_;
  TColor color_ = clBtnFace;
  TCursor cursor_ = crDefault;
  bool closeOnEscape_ = false;
  int pixelsPerInch_ = 96;
  int textHeight_ = 13;
  std::string className_ = "TForm";
  TEvent<TMouseMoveEvent> onMouseMove_;
  int modalResult_ = mrNone;
  QEventLoop* modalLoop_ = nullptr;
  std::map<std::string, std::any> methods_;
  std::map<std::string, std::function<bool(TComponent*)>> fields_;
  // The controls' bounds before the memo gave way (FitControls).
  std::vector<std::pair<TControl*, QRect>> designed_;
  bool squeezed_ = false;
};
