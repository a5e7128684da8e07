#include "win32_tick_timer.h"

#include <utility>

namespace planora::ui {

namespace {

// Arms the next firing when the tick ends, whether it returns or throws.
class ArmAfterwards {
 public:
  explicit ArmAfterwards(Win32TickTimer& timer) : timer_(timer) {}
  ArmAfterwards(const ArmAfterwards&) = delete;
  ArmAfterwards& operator=(const ArmAfterwards&) = delete;
  ~ArmAfterwards() { timer_.Rearm(); }

 private:
  Win32TickTimer& timer_;
};

}  // namespace

Win32TickTimer::Win32TickTimer(HWND window, Clock& clock, std::function<void(const TickPlan&)> tick)
    : window_(window), clock_(clock), tick_(std::move(tick)) {
  Rearm();
}

Win32TickTimer::~Win32TickTimer() { Stop(); }

void Win32TickTimer::Stop() {
  stopped_ = true;
  KillTimer(window_, kTimerId);
}

void Win32TickTimer::Fire() {
  if (stopped_ || firing_) return;
  // One shot: the next firing is armed afresh from the clock.
  KillTimer(window_, kTimerId);
  firing_ = true;
  const ArmAfterwards arm(*this);
  const TickPlan plan = pacer_.Plan(clock_.Read());
  if (!plan.Empty()) tick_(plan);
}

void Win32TickTimer::Rearm() noexcept {
  firing_ = false;
  if (stopped_) return;
  try {
    SetTimer(window_, kTimerId, static_cast<UINT>(TickPacer::DelayMs(clock_.Now())), nullptr);
  } catch (...) {
    // A clock that cannot be read: try again in a second rather than never.
    SetTimer(window_, kTimerId, 1000, nullptr);
  }
}

}  // namespace planora::ui
