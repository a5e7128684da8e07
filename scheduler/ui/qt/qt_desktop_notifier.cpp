#include "qt_desktop_notifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QStringList>
#include <QVariantMap>

namespace planora::ui {

namespace {

// The program's name and its icon's name in the icon theme, as the desktop
// entry gives it (Icon=planora).
constexpr auto kAppName = "planora";
constexpr auto kIconName = "planora";
// Urgency 2, "critical", the highest: a recording lost is no news
// to let fade away.
constexpr unsigned char kUrgencyCritical = 2;
// Never expires: the user may be away from the screen when it comes.
constexpr int kNoExpiry = 0;

}  // namespace

QtDesktopNotifier::QtDesktopNotifier(QObject* parent) : QObject(parent) { (void)QDBusConnection::sessionBus(); }

void QtDesktopNotifier::Notify(const std::string& summary, const std::string& body) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return;
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
      QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
  QVariantMap hints;
  hints.insert(QStringLiteral("urgency"), QVariant::fromValue(static_cast<uchar>(kUrgencyCritical)));
  call << QString::fromLatin1(kAppName) << 0U << QString::fromLatin1(kIconName) << QString::fromStdString(summary)
       << QString::fromStdString(body) << QStringList() << hints << kNoExpiry;
  // The answer (the notification's id, or an error such as no service) is
  // only waited for so that the watcher goes with it.
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, watcher, &QObject::deleteLater);
}

}  // namespace planora::ui
