#include "win32_tick_timer.h"

#include <utility>

namespace planora::ui {

Win32TickTimer::Win32TickTimer(HWND window, Clock& clock, std::function<void(const TickPlan&)> tick)
    : window_(window), clock_(clock), tick_(std::move(tick)) {
  Arm();
}

Win32TickTimer::~Win32TickTimer() { KillTimer(window_, kTimerId); }

void Win32TickTimer::Fire() {
  // One shot: the next firing is armed afresh from the clock.
  KillTimer(window_, kTimerId);
  const TickPlan plan = pacer_.Plan(clock_.Read());
  if (!plan.Empty()) tick_(plan);
  Arm();
}

void Win32TickTimer::Arm() {
  SetTimer(window_, kTimerId, static_cast<UINT>(TickPacer::DelayMs(clock_.Now())), nullptr);
}

}  // namespace planora::ui
