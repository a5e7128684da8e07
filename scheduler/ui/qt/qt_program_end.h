#pragma once
// How the scheduler program ends. It ends when the close rule lets the
// window close (after "Esci"), and when the session ends: at log-off or
// shut-down (the session manager's save request, then its quit) and at
// SIGTERM, SIGINT or SIGHUP. A session end saves the schedule silently first, and no close
// rule runs then: nothing may hold the session up.

#include <QObject>
#include <functional>

class QGuiApplication;
class QSessionManager;

namespace planora::ui {

class SignalBridge;
class QtSchedulerWindow;

class QtProgramEnd : public QObject {
  Q_OBJECT

 public:
  // `end` stops the event loop: QCoreApplication::exit(0) in the program.
  QtProgramEnd(QGuiApplication& app, QtSchedulerWindow& form, SignalBridge& bridge, std::function<void()> end);

 protected:
  // The application's quit request, which the session manager sends when
  // the session dies.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void EndSession();

  QGuiApplication& app_;
  QtSchedulerWindow& form_;
  std::function<void()> end_;
};

}  // namespace planora::ui
