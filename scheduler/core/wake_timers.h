#pragma once
// Whether the power plan lets a wake timer wake the computer. A timer set to
// resume the computer wakes it only where the plan allows wake timers, and
// the power source may change before the wake: both sources count.

#include <optional>
#include <string>
#include <string_view>

namespace planora {

// The plan's allow-wake-timers values, one per power source.
inline constexpr unsigned long kWakeTimersDisabled = 0;
inline constexpr unsigned long kWakeTimersEnabled = 1;
inline constexpr unsigned long kWakeTimersImportantOnly = 2;

struct WakeTimerValues {
  unsigned long mains = kWakeTimersEnabled;
  unsigned long battery = kWakeTimersEnabled;
};

enum class WakeTimers { On, OffOnMains, OffOnBattery, OffOnBoth, CannotTell };

// "On" only when both sources enable them; "important wake timers only" and
// any value not known count as off. No reading: cannot tell.
WakeTimers WakeTimersOf(const std::optional<WakeTimerValues>& reading);

// The history's words for `answer`, the wake being for `what` ("slot 3 ...").
std::string WakeTimersText(WakeTimers answer, std::string_view what);

// Passes on only changes of the answer; wake timers are taken to be on
// until a reading says otherwise.
class WakeTimerWatch {
 public:
  // The line to write for `answer`, or none when it is the last answer again.
  std::optional<std::string> Note(WakeTimers answer, std::string_view what);

 private:
  WakeTimers last_ = WakeTimers::On;
};

}  // namespace planora
