#pragma once
// Timer1 on Windows: a one-shot window timer armed a few milliseconds past
// each second boundary of the clock; each firing ticks only when it falls in
// a second not yet served (TickPacer), then re-arms. Its WM_TIMER messages go
// to the window's own thread, also while a message box or a move of the
// window runs a modal loop there.
//
// The timer never stops by itself: a tick that throws still arms the next
// firing. A window destroyed inside a tick stops the timer (Stop) and frees
// it only after the tick has ended.

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <functional>

#include "clock.h"
#include "tick_pacer.h"

namespace planora::ui {

class Win32TickTimer {
 public:
  static constexpr UINT_PTR kTimerId = 1;

  // Arms the timer of `window` at once; `tick` runs on the window's thread.
  Win32TickTimer(HWND window, Clock& clock, std::function<void(const TickPlan&)> tick);
  Win32TickTimer(const Win32TickTimer&) = delete;
  Win32TickTimer& operator=(const Win32TickTimer&) = delete;
  ~Win32TickTimer();

  // The window's WM_TIMER for kTimerId: tick when a new second has come, then
  // re-arm, also when the tick throws. A firing inside a tick is ignored.
  void Fire();
  // No firing from here on, also none armed by a tick now running.
  void Stop();
  // Arms the next firing unless stopped.
  void Rearm() noexcept;
  bool stopped() const { return stopped_; }

 private:
  HWND window_;
  Clock& clock_;
  std::function<void(const TickPlan&)> tick_;
  TickPacer pacer_;
  bool firing_ = false;
  bool stopped_ = false;
};

}  // namespace planora::ui
