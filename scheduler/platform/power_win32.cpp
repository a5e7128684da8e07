#include "power_win32.h"

#include "file_time.h"
#include "system_clock.h"
#include "wake_timer_plan_win32.h"

namespace planora {

WindowsPower::WindowsPower() : timer_(CreateWaitableTimerW(nullptr, TRUE, nullptr)) {}

WindowsPower::~WindowsPower() {
  SetThreadExecutionState(ES_CONTINUOUS);
  if (timer_ != nullptr) CloseHandle(timer_);
}

void WindowsPower::HoldAwake(const std::string& why, Answer answer) {
  (void)why;  // Windows keeps no reason for a thread's request
  if (SetThreadExecutionState(ES_CONTINUOUS | ES_SYSTEM_REQUIRED) != 0) {
    answer(true, {});
  } else {
    answer(false, "SetThreadExecutionState failed (error " + std::to_string(GetLastError()) + ")");
  }
}

void WindowsPower::ReleaseAwake() { SetThreadExecutionState(ES_CONTINUOUS); }

void WindowsPower::WakeAt(std::optional<long long> utcSeconds) {
  if (timer_ == nullptr) return;
  if (!utcSeconds) {
    CancelWaitableTimer(timer_);
    dueUtc_.reset();
    return;
  }
  // An absolute due time: 100-nanosecond units of UTC since 1601, positive.
  LARGE_INTEGER due{};
  due.QuadPart = FileTimeUnitsAt(*utcSeconds);
  if (SetWaitableTimer(timer_, &due, 0, nullptr, nullptr, TRUE)) {
    dueUtc_ = utcSeconds;
  } else {
    dueUtc_.reset();
  }
}

std::optional<WakeTimerValues> WindowsPower::ReadWakeTimers() { return ReadWakeTimerPlan(); }

long long WindowsPower::UtcSecondsOf(const DateTime& local) { return planora::UtcSecondsOf(local); }

}  // namespace planora
