#pragma once
// The computer's sleep, as the scheduler asks the system about it: keep the
// computer awake while a recording runs, and wake it for the next one.

#include <functional>
#include <optional>
#include <string>

#include "time_of_day.h"
#include "wake_timers.h"

namespace planora {

// The platform's power requests. None of them throws: a system that refuses
// leaves the computer to its own rules, and the schedule goes on as always.
class Power {
 public:
  // Whether the request holds, and the system's reason when it does not.
  using Answer = std::function<void(bool held, const std::string& failure)>;

  virtual ~Power() = default;
  // Asks the system to keep the computer from sleeping; `why` says what for.
  // `answer` is called once, at once or later from the event loop, and never
  // after ReleaseAwake.
  virtual void HoldAwake(const std::string& why, Answer answer) = 0;
  // Lets go of the request, also of one still unanswered.
  virtual void ReleaseAwake() = 0;
  // Wakes the computer from sleep at `utcSeconds` (seconds since 1970-01-01
  // 00:00 UTC), or at no time.
  virtual void WakeAt(std::optional<long long> utcSeconds) = 0;
  // The UTC second at which local time first shows `local`, under the
  // system's time-zone rules.
  virtual long long UtcSecondsOf(const DateTime& local) = 0;
  // Whether the system has a power plan that may forbid wake timers; only
  // then is ReadWakeTimers asked.
  virtual bool HasWakeTimerSetting() const { return false; }
  // The plan's allow-wake-timers values; none when they cannot be read.
  virtual std::optional<WakeTimerValues> ReadWakeTimers() { return std::nullopt; }
};

}  // namespace planora
