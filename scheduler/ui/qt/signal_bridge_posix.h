#pragma once
// Brings POSIX signals (SIGTERM, SIGINT, SIGHUP) into the Qt event loop.
//
// The handler, installed with sigaction, only writes the signal number into a
// pipe; a QSocketNotifier on the pipe's other end reports it on the window
// thread as `received`, between two events, like any other event.

#include <QObject>
#include <initializer_list>
#include <vector>

class QSocketNotifier;

namespace planora::ui {

class SignalBridge : public QObject {
  Q_OBJECT

 public:
  // One bridge per process. Throws std::runtime_error when the pipe or a
  // handler cannot be set up.
  SignalBridge(std::initializer_list<int> signalNumbers, QObject* parent = nullptr);
  ~SignalBridge() override;
  SignalBridge(const SignalBridge&) = delete;
  SignalBridge& operator=(const SignalBridge&) = delete;

 signals:
  void received(int signalNumber);

 private:
  void Drain();
  void Release();

  std::vector<int> signals_;
  int readEnd_ = -1;
  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace planora::ui
