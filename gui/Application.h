#pragma once
// TApplication: the program's application object.
//
// It owns the forms, in the order they are created; the first form created
// is the main window, and closing it ends the message loop. Its title is the
// caption of its message boxes. An exception that escapes an event handler
// is shown in an error box and the handler is abandoned; the message loop
// goes on.
//
// One per process, reached through the global Application while it exists.
// It starts Qt (with no command-line arguments of the user's) unless a
// QApplication already exists, as in tests.
#include <exception>
#include <functional>
#include <memory>
#include <string>

#include <QIcon>

#include "component/Component.h"
#include "gui/ProgramState.h"
#include "gui/Reader.h"
#include "platform/wintypes.h"

class QApplication;
class TForm;

class TApplication : public TComponent {
 public:
  TApplication();
  ~TApplication() override;

  // Makes the class library ready: the standard controls, the message box
  // and the timers, and the program's icon from the resource
  // ":/application/icon.ico" when the program carries one.
  void Initialize();

  const std::string& Title() const { return title_; }
  void SetTitle(std::string title) { title_ = std::move(title); }
  const QIcon& Icon() const { return Program().icon; }

  // Creates a form of class T from its stored description (T::kClassName,
  // T::kDescription). The reference is set before the description is read.
  template <class T>
  void CreateForm(T*& reference) {
    reference = new T(this);
    LoadFormResource(*reference, T::kDescription, T::kClassName);
    if (Program().mainForm == nullptr) Program().mainForm = reference;
  }
  TForm* MainForm() const { return Program().mainForm; }

  // Shows the main window and runs the message loop until Terminate.
  void Run();
  // Ends the message loop, modal loops included.
  void Terminate() { EndProgram(); }
  bool Terminated() const { return Program().ending; }

  // The window that owns the application's message boxes and shell requests.
  HWND Handle() const;

  // Shows an exception that escaped an event handler.
  void HandleException(std::exception_ptr error);
  // The error box: the title as caption, an error icon, OK, and the message
  // with "." added when its last character sorts after ".".
  void ShowException(std::string message);

 private:
  std::unique_ptr<QApplication> qt_;
  std::string title_;
};

extern TApplication* Application;
