#include "gui/Application.h"

#include <QApplication>
#include <QFile>
#include <cstdio>

#include "gui/Form.h"
#include "gui/QtDialogs.h"
#include "gui/StandardClasses.h"
#include "gui/SysUtils.h"
#include "platform/dialogs.h"

TApplication* Application = nullptr;

namespace {
// Qt keeps references to these for the life of the QApplication.
int g_argc = 1;
char g_programName[] = "orvanta";
char* g_argv[] = {g_programName, nullptr};
}  // namespace

TApplication::TApplication() : TComponent(nullptr) {
  if (QApplication::instance() == nullptr) qt_ = std::make_unique<QApplication>(g_argc, g_argv);
  QApplication::setQuitOnLastWindowClosed(false);
  Application = this;
}

TApplication::~TApplication() {
  // The forms go first, while Qt still runs.
  while (!Components().empty()) delete Components().back();
  if (Application == this) Application = nullptr;
}

void TApplication::Initialize() {
  RegisterStandardClasses();
  InstallQtMessageBoxes();
  if (QFile::exists(":/application/icon.ico")) {
    icon_ = QIcon(":/application/icon.ico");
    QApplication::setWindowIcon(icon_);
  }
}

void TApplication::Run() {
  if (mainForm_ == nullptr || terminated_) return;
  mainForm_->Show();
  QApplication::exec();
}

void TApplication::Terminate() {
  terminated_ = true;
  QCoreApplication::exit(0);  // every running loop returns, the modal ones too
}

HWND TApplication::Handle() const { return mainForm_ != nullptr ? mainForm_->Window() : nullptr; }

void TApplication::HandleException(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const EAbort&) {
    // The silent exception: nothing to show.
  } catch (const std::exception& e) {
    ShowException(e.what());
  } catch (...) {
    ShowException("Unknown error");
  }
}

void TApplication::ShowException(std::string message) {
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') message += '.';
  MessageBoxA(Handle(), message.c_str(), title_.c_str(), MB_OK | MB_ICONERROR);
}

void CallEventHandler(const std::function<void()>& handler) {
  try {
    handler();
  } catch (...) {
    if (Application != nullptr) {
      Application->HandleException(std::current_exception());
    } else {
      std::fputs("orvanta: an event handler failed with no application to show it\n", stderr);
    }
  }
}
