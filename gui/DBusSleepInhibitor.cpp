#include "gui/DBusSleepInhibitor.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

#include "platform/dbus/InhibitProtocol.h"

using namespace platform::inhibit;

namespace {
// No one waits for the answer meanwhile, so a portal that is slow to start
// is given its time.
constexpr int kRequestTimeoutMs = 10000;
}  // namespace

DBusSleepInhibitor::DBusSleepInhibitor(std::string application) : application_(std::move(application)) {}

DBusSleepInhibitor::~DBusSleepInhibitor() {
  Release();
  if (platform::CurrentSleepInhibitor() == this) platform::SetSleepInhibitor(nullptr);
}

void DBusSleepInhibitor::Inhibit(const std::string& reason) {
  // Calls are not counted: a second Inhibit changes nothing, not even the reason, and a single
  // Release ends it.
  if (wanted_) return;
  wanted_ = true;
  reason_ = reason;
  // Inhibit and Release both advance the number. If Inhibit makes it 1 and Release 2, a reply sent
  // under 1 is recognised as late, even after another Inhibit has made it 3.
  ++request_;
  if (QDBusConnection::sessionBus().isConnected()) AskPortal();
}

void DBusSleepInhibitor::Release() {
  if (!wanted_) return;
  wanted_ = false;
  ++request_;  // a reply still on its way is given back when it comes
  GiveBack(held_, handle_, cookie_);
  held_ = Held::Nothing;
}

void DBusSleepInhibitor::AskPortal() {
  QDBusMessage call = QDBusMessage::createMethodCall(kPortalService, kPortalPath, kPortalInterface, "Inhibit");
  const QVariantMap options{{"reason", QString::fromStdString(reason_)}};
  call << QString() << kSuspendAndIdle << options;
  auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call, kRequestTimeoutMs), &replies_);
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &replies_,
                   [this, request = request_](QDBusPendingCallWatcher* w) { PortalAnswered(*w, request); });
}

void DBusSleepInhibitor::AskScreenSaver() {
  QDBusMessage call =
      QDBusMessage::createMethodCall(kScreenSaverService, kScreenSaverPath, kScreenSaverInterface, "Inhibit");
  call << QString::fromStdString(application_) << QString::fromStdString(reason_);
  auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call, kRequestTimeoutMs), &replies_);
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &replies_,
                   [this, request = request_](QDBusPendingCallWatcher* w) { ScreenSaverAnswered(*w, request); });
}

void DBusSleepInhibitor::PortalAnswered(QDBusPendingCallWatcher& call, uint64_t request) {
  // Deleted later because this runs inside the watcher's own signal.
  call.deleteLater();
  const QDBusPendingReply<QDBusObjectPath> reply = call;
  if (reply.isError()) {
    // No portal, or one without idle inhibition: the screen saver, if the
    // request still stands.
    if (request == request_) AskScreenSaver();
    return;
  }
  const QString handle = reply.value().path();
  // held_ is left alone here, as it may already describe a newer request.
  if (request != request_) return GiveBack(Held::PortalRequest, handle, 0);
  held_ = Held::PortalRequest;
  handle_ = handle;
}

void DBusSleepInhibitor::ScreenSaverAnswered(QDBusPendingCallWatcher& call, uint64_t request) {
  call.deleteLater();
  const QDBusPendingReply<uint32_t> reply = call;
  if (reply.isError()) return;  // nobody to ask: carry on
  if (request != request_) return GiveBack(Held::ScreenSaverCookie, QString(), reply.value());
  held_ = Held::ScreenSaverCookie;
  cookie_ = reply.value();
}

void DBusSleepInhibitor::GiveBack(Held what, const QString& handle, uint32_t cookie) {
  QDBusMessage call;
  if (what == Held::PortalRequest) {
    call = QDBusMessage::createMethodCall(kPortalService, handle, kRequestInterface, "Close");
  } else if (what == Held::ScreenSaverCookie) {
    call = QDBusMessage::createMethodCall(kScreenSaverService, kScreenSaverPath, kScreenSaverInterface, "UnInhibit");
    call << cookie;
  } else {
    return;
  }
  QDBusConnection::sessionBus().call(call, QDBus::Block, kReleaseTimeoutMs);
}
