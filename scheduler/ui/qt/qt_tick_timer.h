#pragma once
// Timer1: the one-second timer of the scheduler. A one-shot timer armed half
// a millisecond past each second boundary of the clock, to the microsecond;
// each firing ticks only when it falls in a second not yet served, then
// re-arms. So every second gets one tick, never two; a late firing hands the
// tick the seconds it skipped too (TickPacer's plan).
//
// Linux: a timerfd on the monotonic clock, armed relative (so that a clock
// shifted for the program, as libfaketime does, still arms from its own
// reading), whose expiry the Qt event loop watches through a socket notifier
// on the window's thread. A QTimer counts whole milliseconds and rounds a
// delay up; the descriptor wakes the loop within microseconds.

#include <QObject>
#include <functional>

#include "clock.h"
#include "tick_pacer.h"

class QSocketNotifier;

namespace planora::ui {

class QtTickTimer : public QObject {
  Q_OBJECT

 public:
  // The owner's exception boundary: runs the work of a firing and keeps its
  // errors (the window shows them in its error box).
  using Boundary = std::function<void(const std::function<void()>& work)>;

  // Runs from construction on; the object is named "Timer1". Throws when the
  // system gives no timer. A firing's error ends in `boundary` (dropped where
  // it is not set), never in Qt's event loop.
  QtTickTimer(Clock& clock, std::function<void(const TickPlan&)> tick, QObject* parent = nullptr,
              Boundary boundary = nullptr);
  ~QtTickTimer() override;
  QtTickTimer(const QtTickTimer&) = delete;
  QtTickTimer& operator=(const QtTickTimer&) = delete;

  // One firing of the timer: tick when a new second has come, then re-arm,
  // also after a tick or a clock that throws.
  void Fire();
  // No firing from here on (a test or a bench drives the ticks itself).
  void Stop();
  // Whether a firing is armed, and for how long from its arming, in microseconds.
  bool active() const;
  long long armedUs() const { return armedUs_; }

 private:
  void Arm();
  void Expired();

  Clock& clock_;
  std::function<void(const TickPlan&)> tick_;
  Boundary boundary_;
  TickPacer pacer_;
  int fd_ = -1;
  QSocketNotifier* notifier_ = nullptr;
  long long armedUs_ = 0;
};

}  // namespace planora::ui
