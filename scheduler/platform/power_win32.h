#pragma once
// The computer's sleep on Windows: SetThreadExecutionState keeps it awake
// while the scheduler asks, and a waitable timer set to resume the computer
// wakes it for the next recording. Both belong to the thread that makes
// them, the window's thread.

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <optional>
#include <string>

#include "power.h"

namespace planora {

class WindowsPower final : public Power {
 public:
  WindowsPower();
  // Lets the computer sleep again and closes the timer, which cancels it.
  ~WindowsPower() override;
  WindowsPower(const WindowsPower&) = delete;
  WindowsPower& operator=(const WindowsPower&) = delete;

  // ES_SYSTEM_REQUIRED until released; answers at once.
  void HoldAwake(const std::string& why, Answer answer) override;
  void ReleaseAwake() override;
  // SetWaitableTimer with fResume: the timer wakes the computer at its due
  // time. None cancels it.
  void WakeAt(std::optional<long long> utcSeconds) override;
  long long UtcSecondsOf(const DateTime& local) override;
  // The power plan may forbid wake timers: its setting, read afresh each time.
  bool HasWakeTimerSetting() const override { return true; }
  std::optional<WakeTimerValues> ReadWakeTimers() override;

  // The due time on the timer (UTC seconds since 1970-01-01), as the last
  // call that succeeded set it; none while cancelled.
  std::optional<long long> dueUtc() const { return dueUtc_; }
  // The waitable timer itself, signalled at its due time.
  HANDLE timer() const { return timer_; }

 private:
  HANDLE timer_ = nullptr;
  std::optional<long long> dueUtc_;
};

}  // namespace planora
