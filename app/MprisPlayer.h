#pragma once
// The program as a media player on the session bus (MPRIS 2: the desktop's
// media controls, headset buttons, playerctl). A run is what plays: each
// step is a track, "Playing" during a run and "Stopped" otherwise. Next cuts
// the step short as "Megszakít" does, Stop ends the whole run, Play starts
// one as the start button does, Raise brings the main window forward and
// Quit ends the program as closing the main window does. Nothing can be
// paused, sought or gone back to.
//
// Made only when the session bus is there; with none, nothing is started
// (as with the desktop's sleep hold). GUI thread only.
#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QString>
#include <QVariantMap>

namespace app {

inline constexpr const char* kMprisService = "org.mpris.MediaPlayer2.orvanta";
inline constexpr const char* kMprisPath = "/org/mpris/MediaPlayer2";
inline constexpr const char* kMprisRoot = "org.mpris.MediaPlayer2";
inline constexpr const char* kMprisPlayer = "org.mpris.MediaPlayer2.Player";

// The properties of the two interfaces as the run (Form1) has them now.
QVariantMap MprisRootProperties();
QVariantMap MprisPlayerProperties();

class MprisPlayer : public QDBusVirtualObject {
 public:
  // Registers on `bus` (the service name, or, when another program holds
  // it, the name with ".instance<pid>" after it) and follows Form1's run.
  explicit MprisPlayer(QDBusConnection bus);
  ~MprisPlayer() override;
  MprisPlayer(const MprisPlayer&) = delete;
  MprisPlayer& operator=(const MprisPlayer&) = delete;

  // The name it holds on the bus; empty when it could not register.
  const QString& Service() const { return service_; }

  QString introspect(const QString& path) const override;
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

 private:
  bool HandleProperties(const QDBusMessage& message);
  bool HandleMethod(const QDBusMessage& message);
  bool UnknownMethod(const QDBusMessage& message);
  // Tells the bus which properties changed since the last time.
  void RunChanged();

  QDBusConnection bus_;
  QString service_;
  QVariantMap lastPlayer_;
};

}  // namespace app
