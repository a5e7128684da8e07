#include "qt_tick_timer.h"

#include <errno.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>

namespace planora::ui {

QtTickTimer::QtTickTimer(Clock& clock, std::function<void(const TickPlan&)> tick, QObject* parent, Boundary boundary)
    : QObject(parent), clock_(clock), tick_(std::move(tick)), boundary_(std::move(boundary)) {
  setObjectName(QStringLiteral("Timer1"));
  fd_ = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
  if (fd_ == -1) throw std::runtime_error(std::string("Cannot make the one-second timer: ") + std::strerror(errno));
  notifier_ = new QSocketNotifier(static_cast<qintptr>(fd_), QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &QtTickTimer::Expired);
  Arm();
}

QtTickTimer::~QtTickTimer() {
  delete notifier_;  // before the descriptor it watches
  ::close(fd_);
}

void QtTickTimer::Expired() {
  // Reading takes the expiry back; nothing to read means nothing expired.
  std::uint64_t expirations = 0;
  if (::read(fd_, &expirations, sizeof expirations) != static_cast<ssize_t>(sizeof expirations)) return;
  Fire();
}

// An error that left the firing would reach Qt's event loop, and would leave
// the timer unarmed: the scheduler would never tick again.
void QtTickTimer::Fire() {
  const auto work = [this] {
    const TickPlan plan = pacer_.Plan(clock_.Read());
    if (!plan.Empty()) tick_(plan);
  };
  try {
    if (boundary_) {
      boundary_(work);
    } else {
      work();
    }
  } catch (...) {
  }
  Arm();
}

void QtTickTimer::Stop() {
  const itimerspec disarmed{};
  timerfd_settime(fd_, 0, &disarmed, nullptr);
  armedUs_ = 0;
}

bool QtTickTimer::active() const {
  itimerspec left{};
  return timerfd_gettime(fd_, &left) == 0 && (left.it_value.tv_sec != 0 || left.it_value.tv_nsec != 0);
}

// Relative to now: the monotonic clock's count, not the wall clock's reading,
// decides the expiry, so a wall clock stepped meanwhile (or shifted for this
// process alone) is met by the pacer at the firing.
void QtTickTimer::Arm() {
  try {
    armedUs_ = TickPacer::DelayUs(clock_.Microsecond());
  } catch (...) {
    // A clock that cannot be read: try again in a second rather than never.
    armedUs_ = 1'000'000;
  }
  itimerspec due{};
  due.it_value.tv_sec = static_cast<time_t>(armedUs_ / 1'000'000);
  due.it_value.tv_nsec = static_cast<long>(armedUs_ % 1'000'000 * 1000);
  timerfd_settime(fd_, 0, &due, nullptr);
}

}  // namespace planora::ui
