#include "qt_program_end.h"

#include <QEvent>
#include <QGuiApplication>
#include <QSessionManager>
#include <utility>

#include "qt_scheduler_window.h"
#include "signal_bridge_posix.h"

namespace planora::ui {

QtProgramEnd::QtProgramEnd(QGuiApplication& app, QtSchedulerWindow& form, SignalBridge& bridge,
                           std::function<void()> end)
    : app_(app), form_(form), end_(std::move(end)) {
  connect(&form, &QtSchedulerWindow::closeAccepted, this, [this] { end_(); });
  connect(&bridge, &SignalBridge::received, this, [this](int) { EndSession(); });
  // The session manager asks for a save first; the log-off may still be
  // cancelled, so the scheduler runs on until the quit that follows.
  connect(&app, &QGuiApplication::commitDataRequest, this,
          [this](QSessionManager&) { form_.logic().Guarded([this] { form_.logic().SessionEnding(); }); });
  app.installEventFilter(this);
}

bool QtProgramEnd::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &app_ && event->type() == QEvent::Quit) {
    EndSession();
    return true;
  }
  return QObject::eventFilter(watched, event);
}

// Inside the window's boundary, as every handler: the program ends all the same.
void QtProgramEnd::EndSession() {
  form_.logic().Guarded([this] { form_.EndSession(); });
  form_.logic().Guarded([this] { end_(); });
}

}  // namespace planora::ui
