#include "qt_instance_requests_posix.h"

#include <QApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include "instance_server_posix.h"
#include "running_window_answer.h"

namespace planora::ui {

namespace {

// Time for the window manager to carry out the activation before the window
// checks whether it got it.
constexpr int kActivationCheckMs = 500;

}  // namespace

QtInstanceRequests::QtInstanceRequests(InstanceServer& server, QWidget& window, SchedulerWindow& logic, QObject* parent)
    : QObject(parent), server_(server), window_(window), logic_(logic) {
  notifier_ = new QSocketNotifier(server.ReadySocket(), QSocketNotifier::Read, this);
  // Inside the window's boundary: an error of the channel is the window's
  // box, never an exception in Qt's event loop.
  connect(notifier_, &QSocketNotifier::activated, this, [this] {
    logic_.Guarded([this] {
      server_.AnswerWaiting([this] { ShowWindow(); },
                            [this](const std::string& request) -> std::optional<std::string> {
                              const auto args = CommandRequestArguments(request);
                              if (!args) return std::nullopt;
                              return CommandAnswerText(AnswerInRunningWindow(logic_, *args));
                            });
    });
  });
}

void QtInstanceRequests::StopListening() {
  if (notifier_ == nullptr) return;
  // Before the socket closes: the notifier must not watch a closed descriptor.
  notifier_->setEnabled(false);
  delete notifier_;
  notifier_ = nullptr;
  server_.StopListening();
}

void QtInstanceRequests::ShowWindow() {
  window_.setWindowState((window_.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
  window_.show();
  window_.raise();
  window_.activateWindow();
  QPointer<QWidget> window(&window_);
  QTimer::singleShot(kActivationCheckMs, this, [window] {
    if (window && window->isVisible() && !window->isActiveWindow()) QApplication::alert(window);
  });
}

}  // namespace planora::ui
