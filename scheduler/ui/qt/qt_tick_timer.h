#pragma once
// Timer1: the one-second timer of the scheduler. A single-shot precise timer
// armed a few milliseconds past each second boundary of the clock; each
// firing ticks only when it falls in a second not yet served, then re-arms.
// So every second gets one tick, never two; a late firing hands the tick the
// seconds it skipped too (TickPacer's plan).

#include <QObject>
#include <functional>

#include "clock.h"
#include "tick_pacer.h"

class QTimer;

namespace planora::ui {

class QtTickTimer : public QObject {
  Q_OBJECT

 public:
  // Runs from construction on; the QTimer is named "Timer1".
  QtTickTimer(Clock& clock, std::function<void(const TickPlan&)> tick, QObject* parent = nullptr);

  QTimer& timer() { return *timer_; }

  // One firing of the timer: tick when a new second has come, then re-arm.
  void Fire();

 private:
  void Arm();

  Clock& clock_;
  std::function<void(const TickPlan&)> tick_;
  TickPacer pacer_;
  QTimer* timer_;
};

}  // namespace planora::ui
