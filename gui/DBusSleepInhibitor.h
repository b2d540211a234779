#pragma once
// The desktop's idle inhibition over the D-Bus session bus: the desktop
// portal's Inhibit (suspend and idle), or, where no portal answers it, the
// session's screen saver (org.freedesktop.ScreenSaver). No session bus, or
// neither service: nothing is held and nothing is reported.
//
// The request is sent without waiting, so a portal that is slow to start
// never holds up the windows; a reply that comes after Release is given
// back at once. Release waits (briefly) for the service to take the release,
// so that it is not lost when the program ends right after. A request still
// unanswered when the inhibitor is destroyed is left to the bus, which ends
// it with the program's connection.
#include <QObject>
#include <QString>
#include <cstdint>
#include <string>

#include "platform/SleepInhibitor.h"

class QDBusPendingCallWatcher;

class DBusSleepInhibitor : public platform::SleepInhibitor {
 public:
  // `application` names the program to the screen saver.
  explicit DBusSleepInhibitor(std::string application);
  // Releases what it holds, and uninstalls itself when installed.
  ~DBusSleepInhibitor() override;

  void Inhibit(const std::string& reason) override;
  void Release() override;

 private:
  enum class Held { Nothing, PortalRequest, ScreenSaverCookie };
  void AskPortal();
  void AskScreenSaver();
  void PortalAnswered(QDBusPendingCallWatcher& call, uint64_t request);
  void ScreenSaverAnswered(QDBusPendingCallWatcher& call, uint64_t request);
  void GiveBack(Held what, const QString& handle, uint32_t cookie);

  std::string application_;
  std::string reason_;
  uint64_t request_ = 0;  // counts requests; a reply for an older one is given back
  bool wanted_ = false;
  Held held_ = Held::Nothing;
  QString handle_;
  uint32_t cookie_ = 0;
  QObject replies_;  // the pending calls' watchers die with the inhibitor
};
