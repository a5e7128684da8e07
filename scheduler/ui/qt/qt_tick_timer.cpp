#include "qt_tick_timer.h"

#include <QTimer>
#include <utility>

namespace planora::ui {

QtTickTimer::QtTickTimer(Clock& clock, std::function<void(const TickPlan&)> tick, QObject* parent)
    : QObject(parent), clock_(clock), tick_(std::move(tick)), timer_(new QTimer(this)) {
  timer_->setObjectName(QStringLiteral("Timer1"));
  timer_->setSingleShot(true);
  timer_->setTimerType(Qt::PreciseTimer);
  connect(timer_, &QTimer::timeout, this, &QtTickTimer::Fire);
  Arm();
}

void QtTickTimer::Fire() {
  const TickPlan plan = pacer_.Plan(clock_.Read());
  if (!plan.Empty()) tick_(plan);
  Arm();
}

void QtTickTimer::Arm() { timer_->start(TickPacer::DelayMs(clock_.Now())); }

}  // namespace planora::ui
