#include "qt_logind_power.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <utility>

#include "system_clock.h"

namespace planora::ui {

QtLogindPower::QtLogindPower(NextWakeFile wakeFile, QObject* parent)
    : QObject(parent), wakeFile_(std::move(wakeFile)) {}

QtLogindPower::~QtLogindPower() = default;

void QtLogindPower::HoldAwake(const std::string& why, Answer answer) {
  ReleaseAwake();
  QDBusConnection bus = QDBusConnection::systemBus();
  if (!bus.isConnected()) {
    answer(false, "no system bus: " + bus.lastError().message().toStdString());
    return;
  }
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
      QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
  call << QStringLiteral("sleep:idle") << QStringLiteral("planora") << QString::fromStdString(why)
       << QStringLiteral("block");
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
  pending_ = watcher;
  connect(watcher, &QDBusPendingCallWatcher::finished, this,
          [this, answer = std::move(answer)](QDBusPendingCallWatcher* finished) {
            finished->deleteLater();
            if (finished != pending_) return;  // released meanwhile
            pending_ = nullptr;
            const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *finished;
            if (reply.isError()) {
              answer(false, (reply.error().name() + QStringLiteral(": ") + reply.error().message()).toStdString());
              return;
            }
            lock_ = reply.value();
            answer(true, {});
          });
}

void QtLogindPower::ReleaseAwake() {
  pending_ = nullptr;
  lock_ = QDBusUnixFileDescriptor();
}

long long QtLogindPower::UtcSecondsOf(const DateTime& local) { return planora::UtcSecondsOf(local); }

}  // namespace planora::ui
