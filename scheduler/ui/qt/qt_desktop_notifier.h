#pragma once
// Desktop notifications on Linux: org.freedesktop.Notifications.Notify on the
// session bus, through Qt's D-Bus module.
//
// The call is sent without waiting for its answer, so that a slow or stuck
// notification service never holds up the window's thread and the seconds
// it fires. Without a session bus, or without a notification service on it,
// nothing is shown and nothing else happens: the history has it all the same.

#include <QObject>
#include <string>

namespace planora::ui {

class QtDesktopNotifier final : public QObject {
  Q_OBJECT

 public:
  // Connects to the session bus now, at start-up, rather than at the first
  // failure in the middle of the night.
  explicit QtDesktopNotifier(QObject* parent = nullptr);

  // Notify("planora", 0, "planora", summary, body, [], {urgency: 2}, 0): a
  // critical notification that stays until the user dismisses it.
  void Notify(const std::string& summary, const std::string& body);
};

}  // namespace planora::ui
