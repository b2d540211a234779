#include "app/MprisPlayer.h"

#include <QApplication>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <unistd.h>

#include <iterator>

#include "app/Unit1.h"
#include "app/Unit2.h"
#include "gui/Button.h"
#include "gui/Edit.h"
#include "gui/ProgramState.h"

namespace app {
namespace {

constexpr const char* kProperties = "org.freedesktop.DBus.Properties";
constexpr const char* kNoTrack = "/org/mpris/MediaPlayer2/TrackList/NoTrack";
// What the desktop shows as the album: the programme the steps belong to,
// a file's own title or this for the built-in one.
constexpr const char* kProgrammeName = "Frekvenciaprogram";

// "-ból" or "-ből" after a count, as the number is said: by its last word
// (három, hat, nyolc, húsz, harminc, hatvan, nyolcvan, száz take "-ból").
const char* FromSuffix(int count) {
  constexpr bool kBackOnes[10] = {false, false, false, true, false, false, true, false, true, false};
  constexpr bool kBackTens[10] = {false, false, true, true, false, false, true, false, true, false};
  const bool back = count % 10 != 0    ? kBackOnes[count % 10]
                    : count % 100 != 0 ? kBackTens[count / 10 % 10]
                                       : count % 1000 != 0;  // száz, but ezer
  return back ? "ból" : "ből";
}

QString Album() {
  return Form1->ProgrammeFromFile() ? QString::fromStdString(Form1->RunProgramme().title)
                                    : QString::fromUtf8(kProgrammeName);
}

// One track a step; the paths stay the same from run to run.
QDBusObjectPath TrackId(int step) { return QDBusObjectPath(QString("/org/orvanta/Programme/Step%1").arg(step)); }

// The running step as a track. The title is the frequency as the dialog
// shows it; the step goes where the top bar and playerctl look after the
// title (the artist line: "3. lépés a 20-ból") and into the track number;
// the programme is the album.
QVariantMap Metadata() {
  if (Form1 == nullptr || !Form1->Running()) return {{"mpris:trackid", QVariant::fromValue(QDBusObjectPath(kNoTrack))}};
  const int step = Form1->RunStep();
  QVariantMap m{
      {"mpris:trackid", QVariant::fromValue(TrackId(step))},
      {"xesam:title", QString::fromStdString(Form1->CurrentStep().dialog)},
      {"xesam:artist", QStringList{QString("%1. lépés a %2-%3").arg(step).arg(Form1->StepCount()).arg(QString::fromUtf8(FromSuffix(Form1->StepCount())))}},
      {"xesam:album", Album()},
      {"xesam:trackNumber", step},
  };
  // With 0 minutes a step has no length: it lasts until it is cut short.
  if (Form1->StepPeriodMs() != 0) m["mpris:length"] = static_cast<qlonglong>(Form1->StepPeriodMs()) * 1000;
  return m;
}

bool Running() { return Form1 != nullptr && Form1->Running(); }

// A run can be started when the start button could be pressed: idle, with
// no modal window in the way.
bool CanStart() { return Form1 != nullptr && !Form1->Running() && QGuiApplication::modalWindow() == nullptr; }

// CanPlay stays true during a run (Play then leaves it as it is), as desktop
// players keep it while they play: playerctl and the desktops' applets take
// a player whose CanPlay is false for one with nothing to control, and then
// offer neither its title nor Next nor Stop.
bool CanPlay() { return Running() || CanStart(); }

void RaiseMainWindow() {
  if (Form1 == nullptr) return;
  QWidget* main = Form1->Window();
  if (main->isMinimized()) main->showNormal();
  main->raise();
  main->activateWindow();
  if (forminf != nullptr && forminf->Visible()) {  // the run's dialog stays above it
    forminf->Window()->raise();
    forminf->Window()->activateWindow();
  }
}

const char* kIntrospection = R"(
  <interface name="org.mpris.MediaPlayer2">
    <method name="Raise"/>
    <method name="Quit"/>
    <property name="CanQuit" type="b" access="read"/>
    <property name="CanRaise" type="b" access="read"/>
    <property name="HasTrackList" type="b" access="read"/>
    <property name="Identity" type="s" access="read"/>
    <property name="DesktopEntry" type="s" access="read"/>
    <property name="SupportedUriSchemes" type="as" access="read"/>
    <property name="SupportedMimeTypes" type="as" access="read"/>
  </interface>
  <interface name="org.mpris.MediaPlayer2.Player">
    <method name="Next"/>
    <method name="Previous"/>
    <method name="Pause"/>
    <method name="PlayPause"/>
    <method name="Stop"/>
    <method name="Play"/>
    <method name="Seek"><arg direction="in" name="Offset" type="x"/></method>
    <method name="SetPosition">
      <arg direction="in" name="TrackId" type="o"/><arg direction="in" name="Position" type="x"/>
    </method>
    <method name="OpenUri"><arg direction="in" name="Uri" type="s"/></method>
    <signal name="Seeked"><arg name="Position" type="x"/></signal>
    <property name="PlaybackStatus" type="s" access="read"/>
    <property name="Rate" type="d" access="read"/>
    <property name="Metadata" type="a{sv}" access="read"/>
    <property name="Volume" type="d" access="read"/>
    <property name="Position" type="x" access="read"/>
    <property name="MinimumRate" type="d" access="read"/>
    <property name="MaximumRate" type="d" access="read"/>
    <property name="CanGoNext" type="b" access="read"/>
    <property name="CanGoPrevious" type="b" access="read"/>
    <property name="CanPlay" type="b" access="read"/>
    <property name="CanPause" type="b" access="read"/>
    <property name="CanSeek" type="b" access="read"/>
    <property name="CanControl" type="b" access="read"/>
  </interface>
  <interface name="org.freedesktop.DBus.Properties">
    <method name="Get">
      <arg direction="in" name="interface_name" type="s"/><arg direction="in" name="property_name" type="s"/>
      <arg direction="out" name="value" type="v"/>
    </method>
    <method name="GetAll">
      <arg direction="in" name="interface_name" type="s"/><arg direction="out" name="properties" type="a{sv}"/>
    </method>
    <method name="Set">
      <arg direction="in" name="interface_name" type="s"/><arg direction="in" name="property_name" type="s"/>
      <arg direction="in" name="value" type="v"/>
    </method>
    <signal name="PropertiesChanged">
      <arg name="interface_name" type="s"/><arg name="changed_properties" type="a{sv}"/>
      <arg name="invalidated_properties" type="as"/>
    </signal>
  </interface>
)";

}  // namespace

QVariantMap MprisRootProperties() {
  return {
      {"CanQuit", true},
      {"CanRaise", true},
      {"HasTrackList", false},
      {"Identity", QString("Sonavell")},
      {"DesktopEntry", QString("orvanta")},
      {"SupportedUriSchemes", QStringList()},
      {"SupportedMimeTypes", QStringList()},
  };
}

QVariantMap MprisPlayerProperties() {
  const bool running = Running();
  return {
      {"PlaybackStatus", QString(running ? "Playing" : "Stopped")},
      {"Rate", 1.0},
      {"MinimumRate", 1.0},
      {"MaximumRate", 1.0},
      {"Volume", 1.0},  // the tone's own volume, which the controls do not change
      {"Metadata", Metadata()},
      {"Position", static_cast<qlonglong>(running ? Form1->StepElapsedMs() * 1000 : 0)},
      {"CanGoNext", running},
      {"CanGoPrevious", false},
      {"CanPlay", CanPlay()},
      {"CanPause", false},
      {"CanSeek", false},
      {"CanControl", true},
  };
}

MprisPlayer::MprisPlayer(QDBusConnection bus) : bus_(std::move(bus)) {
  if (!bus_.isConnected() || !bus_.registerVirtualObject(kMprisPath, this)) return;
  for (const QString& name : {QString(kMprisService), QString("%1.instance%2").arg(kMprisService).arg(getpid())}) {
    if (bus_.registerService(name)) {
      service_ = name;
      break;
    }
  }
  if (service_.isEmpty()) {
    bus_.unregisterObject(kMprisPath);
    return;
  }
  lastPlayer_ = MprisPlayerProperties();
  if (Form1 != nullptr) Form1->OnRunChanged = [this] { RunChanged(); };
}

MprisPlayer::~MprisPlayer() {
  if (service_.isEmpty()) return;
  if (Form1 != nullptr) Form1->OnRunChanged = nullptr;
  bus_.unregisterService(service_);
  bus_.unregisterObject(kMprisPath);
}

QString MprisPlayer::introspect(const QString& /*path*/) const { return QString::fromUtf8(kIntrospection); }

bool MprisPlayer::handleMessage(const QDBusMessage& message, const QDBusConnection& /*connection*/) {
  if (message.type() != QDBusMessage::MethodCallMessage) return false;
  if (message.interface() == kProperties) return HandleProperties(message);
  return HandleMethod(message);
}

bool MprisPlayer::HandleProperties(const QDBusMessage& message) {
  const QList<QVariant> args = message.arguments();
  if (args.isEmpty()) return false;
  const QString interface = args[0].toString();
  QVariantMap all;
  if (interface == kMprisRoot) all = MprisRootProperties();
  else if (interface == kMprisPlayer) all = MprisPlayerProperties();
  QDBusMessage reply;
  if (message.member() == "GetAll") {
    reply = interface == kMprisRoot || interface == kMprisPlayer
                ? message.createReply(QVariant::fromValue(all))
                : message.createErrorReply(QDBusError::UnknownInterface, "No such interface: " + interface);
  } else if (message.member() == "Get" && args.size() == 2) {
    const QString name = args[1].toString();
    reply = all.contains(name) ? message.createReply(QVariant::fromValue(QDBusVariant(all.value(name))))
                               : message.createErrorReply(QDBusError::UnknownProperty, "No such property: " + name);
  } else if (message.member() == "Set") {
    reply = message.createErrorReply(QDBusError::PropertyReadOnly, "The player's properties are read-only");
  } else {
    return false;
  }
  bus_.send(reply);
  return true;
}

bool MprisPlayer::UnknownMethod(const QDBusMessage& message) {
  bus_.send(message.createErrorReply(QDBusError::UnknownMethod, "No such method: " + message.member()));
  return true;
}

// The answer goes first: Play and Quit run the whole programme or end the
// program, after the message that asked for them.
bool MprisPlayer::HandleMethod(const QDBusMessage& message) {
  const QString interface = message.interface();
  const QString member = message.member();
  QObject* context = QCoreApplication::instance();
  if (interface == kMprisRoot) {
    if (member == "Raise") {
      RaiseMainWindow();
    } else if (member == "Quit") {
      QTimer::singleShot(0, context, [] {
        if (Form1 != nullptr) CallEventHandler([] { Form1->CloseProgram(); });
      });
    } else {
      return UnknownMethod(message);
    }
  } else if (interface == kMprisPlayer) {
    if (member == "Next") {
      if (Running()) Form1->NextStep();
    } else if (member == "Stop") {
      if (Running()) Form1->StopRun();
    } else if (member == "Play" || member == "PlayPause") {
      // Nothing pauses: PlayPause starts a run as Play does, and leaves a
      // running one as it is.
      if (CanStart()) QTimer::singleShot(0, context, [] {
          if (CanStart()) Form1->Button5->Button()->click();  // as the start button, its error box included
        });
    } else if (member == "OpenUri") {
      bus_.send(message.createErrorReply(QDBusError::NotSupported, "The player opens no addresses"));
      return true;
    } else if (member != "Previous" && member != "Pause" && member != "Seek" && member != "SetPosition") {
      return UnknownMethod(message);
    }
  } else {
    return false;
  }
  bus_.send(message.createReply());
  return true;
}

void MprisPlayer::RunChanged() {
  const QVariantMap now = MprisPlayerProperties();
  QVariantMap changed;
  for (auto it = now.begin(); it != now.end(); ++it)
    if (it.key() != "Position" && lastPlayer_.value(it.key()) != it.value()) changed.insert(it.key(), it.value());
  lastPlayer_ = now;
  if (changed.isEmpty()) return;
  QDBusMessage signal = QDBusMessage::createSignal(kMprisPath, kProperties, "PropertiesChanged");
  signal << QString(kMprisPlayer) << changed << QStringList();
  bus_.send(signal);
}

}  // namespace app
