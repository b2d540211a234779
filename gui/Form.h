#pragma once
// TForm: a window built from its stored description.
//
// A form owns its controls and non-visual components; its window (a Qt
// top-level widget) is the Qt parent of the controls' widgets. A derived
// form publishes its component fields and its handler methods by name in its
// constructor; the reader binds them while it loads the description.
//
// Showing: Show() makes the window visible and brings it to the front (it is
// never a second window); ShowModal() shows it application-modal and runs a
// nested message loop until the form is closed, while the other windows
// take no input. Closing: Close() and the window's own close button end a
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
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "component/Component.h"
#include "gui/Events.h"
#include "gui/Graphics.h"
#include "gui/OuterBounds.h"
#include "gui/Reader.h"

class QWidget;
class QEventLoop;

constexpr int mrNone = 0;
constexpr int mrOk = 1;
constexpr int mrCancel = 2;

class TForm : public TComponent, public TStoredProperties {
 public:
  explicit TForm(TComponent* owner);
  ~TForm() override;

  // The top-level window (and the client area the controls sit on).
  QWidget* Window() const;

  // Reads the stored description from a Qt resource and builds the form.
  void LoadDescription(const std::string& resource, const std::string& className);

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
  TFont& Font() { return font_; }
  TColor Color() const { return color_; }
  void SetColor(TColor color);
  TCursor Cursor() const { return cursor_; }
  void SetCursor(TCursor cursor);
  bool CloseOnEscape() const { return closeOnEscape_; }
  void SetCloseOnEscape(bool on) { closeOnEscape_ = on; }

  TMouseMoveEvent OnMouseMove;
  TCloseEvent OnClose;

  // For the reader: the published method of that name, or nullptr.
  const TMethod* FindMethod(const std::string& name) const;
  // For the reader: sets the published field of that name, if any. False
  // when the field exists but holds another class.
  bool BindField(const std::string& name, TComponent* component);
  // For the reader: the description has been read.
  void DescriptionLoaded();

  void ReadProperty(const component::PropertyEntry& property, TFormReader& reader) override;

 protected:
  template <class Form, class... Args>
  void PublishMethod(const std::string& name, void (Form::*method)(Args...)) {
    Form* self = static_cast<Form*>(this);
    methods_[name] = TMethod(std::function<void(Args...)>(
        [self, method](Args... args) { (self->*method)(std::forward<Args>(args)...); }));
  }
  template <class T>
  void PublishField(const std::string& name, T*& field) {
    fields_[name] = [&field](TComponent* c) {
      field = dynamic_cast<T*>(c);
      return field != nullptr;
    };
  }

 private:
  class FormWindow;
  friend class FormWindow;
  void PlaceBeforeShow();
  void WindowFramed();
  void Apply(const OuterBounds::Placement& placement);
  void ApplyFont();
  void WindowCloseRequested();
  void WindowMouseMoved(TShiftState shift, int x, int y);
  bool CloseModal();
  void ApplyTabOrder();

  std::unique_ptr<FormWindow> window_;
  OuterBounds bounds_;
  TFont font_;
  TColor color_ = clBtnFace;
  TCursor cursor_ = crDefault;
  bool closeOnEscape_ = false;
  int modalResult_ = mrNone;
  QEventLoop* modalLoop_ = nullptr;
  std::map<std::string, TMethod> methods_;
  std::map<std::string, std::function<bool(TComponent*)>> fields_;
};
