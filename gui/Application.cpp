#include "gui/Application.h"

#include <QApplication>
#include <QDBusConnection>
#include <sys/stat.h>
#include <QFile>
#include <cstdio>
#include <cstdlib>
#include <vector>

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
char g_platformOption[] = "-platform";
char g_x11First[] = "xcb;wayland";
char* g_argv[] = {g_programName, nullptr, nullptr, nullptr};

// Where both X11 (XWayland) and Wayland are there and the user has not
// chosen (QT_QPA_PLATFORM), the windows go to X11: only there do they open
// at their stored positions, in frames of the desktop's own that the outer
// sizes include, and as modal windows that the window manager keeps in
// front. Wayland is still taken where the X server does not answer.
void PreferX11() {
  if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) return;
  if (qEnvironmentVariableIsEmpty("DISPLAY") || qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) return;
  g_argv[1] = g_platformOption;
  g_argv[2] = g_x11First;
  g_argc = 3;
}

// Qt's messages while it connects to the display: held back, and shown as
// they came once it has connected.
struct HeldMessage {
  QtMsgType type;
  const char* file;  // the context's texts are Qt's static ones
  int line;
  const char* function;
  const char* category;
  QString text;
};
std::vector<HeldMessage> g_held;
QtMessageHandler g_previousHandler = nullptr;

// Why no window can be opened, in the user's words.
std::string NoDisplayReason() {
  const QByteArray x11 = qgetenv("DISPLAY"), wayland = qgetenv("WAYLAND_DISPLAY");
  if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
    return "the window system \"" + qgetenv("QT_QPA_PLATFORM").toStdString() + "\" did not start";
  if (x11.isEmpty() && wayland.isEmpty()) return "no display (DISPLAY is not set)";
  return "no connection to the display " + (x11.isEmpty() ? wayland : x11).toStdString();
}

// Without a display Qt ends the process with a fatal message (an abort):
// say why in one line and end with status 1 instead, before anything else
// of the program (the sound device above all) has been touched.
void StartupMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtFatalMsg) {
    std::fprintf(stderr, "orvanta: cannot open the windows: %s\n", NoDisplayReason().c_str());
    std::fflush(stderr);
    std::_Exit(1);
  }
  g_held.push_back({type, context.file, context.line, context.function, context.category, text});
}

// Whether the user's session has a bus: its address, or the one the
// session manager puts in the runtime folder.
bool SessionBusThere() {
  if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) return true;
  const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
  struct stat st {};
  return !runtime.isEmpty() && ::stat((runtime + "/bus").constData(), &st) == 0 && S_ISSOCK(st.st_mode);
}

// With no session bus, D-Bus would launch one for the display on the first
// call (Qt's accessibility bridge makes one at start-up), and that bus would
// outlive the program. Qt's connection is made once, to an address that
// can never answer, and the environment is given back unchanged for the
// programs the user opens from here (the browser).
void KeepQtOffAnAbsentSessionBus() {
  if (SessionBusThere()) return;
  qputenv("DBUS_SESSION_BUS_ADDRESS", "none:");
  (void)QDBusConnection::sessionBus().isConnected();
  qunsetenv("DBUS_SESSION_BUS_ADDRESS");
}

std::unique_ptr<QApplication> StartQt() {
  PreferX11();
  g_previousHandler = qInstallMessageHandler(StartupMessage);
  auto qt = std::make_unique<QApplication>(g_argc, g_argv);
  qInstallMessageHandler(g_previousHandler);
  for (const HeldMessage& m : g_held) {
    const QMessageLogContext context(m.file, m.line, m.function, m.category);
    if (g_previousHandler != nullptr) g_previousHandler(m.type, context, m.text);
    else qt_message_output(m.type, context, m.text);
  }
  g_held.clear();
  KeepQtOffAnAbsentSessionBus();
  return qt;
}
}  // namespace

TApplication::TApplication() : TComponent(nullptr) {
  if (QApplication::instance() == nullptr) qt_ = StartQt();
  QApplication::setQuitOnLastWindowClosed(false);
  Application = this;
  Program().showException = [this](std::exception_ptr error) { HandleException(error); };
}

TApplication::~TApplication() {
  // The forms go first, while Qt still runs.
  while (!Components().empty()) delete Components().back();
  if (Application == this) Application = nullptr;
  Program() = TProgramState();
}

void TApplication::Initialize() {
  RegisterStandardClasses();
  InstallQtMessageBoxes();
  if (QFile::exists(":/application/icon.ico")) {
    Program().icon = QIcon(":/application/icon.ico");
    QApplication::setWindowIcon(Program().icon);
  }
}

void TApplication::Run() {
  if (MainForm() == nullptr || Terminated()) return;
  MainForm()->Show();
  QApplication::exec();
}

HWND TApplication::Handle() const { return MainForm() != nullptr ? MainForm()->Window() : nullptr; }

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
