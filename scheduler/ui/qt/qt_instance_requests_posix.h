#pragma once
// The running copy's side of "one planora per store" in the Qt program:
// requests from later starts (see instance_server_posix.h) are answered on
// the window thread, between two events, when the socket has one waiting.
// "show" restores, shows and raises the window; where the desktop does not
// let another program's start bring a window forward, the window asks for
// attention instead. A command line's request (command_wire.h) is
// answered against the window logic (running_window_answer.h).

#include <QObject>

class QSocketNotifier;
class QWidget;

namespace planora {
class InstanceServer;
class SchedulerWindow;
}  // namespace planora

namespace planora::ui {

class QtInstanceRequests : public QObject {
  Q_OBJECT

 public:
  QtInstanceRequests(InstanceServer& server, QWidget& window, SchedulerWindow& logic, QObject* parent = nullptr);

  // The program is ending: later starts wait for it to be gone.
  void StopListening();

 private:
  void ShowWindow();

  InstanceServer& server_;
  QWidget& window_;
  SchedulerWindow& logic_;
  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace planora::ui
