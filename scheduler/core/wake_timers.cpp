#include "wake_timers.h"

namespace planora {

WakeTimers WakeTimersOf(const std::optional<WakeTimerValues>& reading) {
  if (!reading) return WakeTimers::CannotTell;
  const bool mains = reading->mains == kWakeTimersEnabled;
  const bool battery = reading->battery == kWakeTimersEnabled;
  if (mains && battery) return WakeTimers::On;
  if (mains) return WakeTimers::OffOnBattery;
  if (battery) return WakeTimers::OffOnMains;
  return WakeTimers::OffOnBoth;
}

std::string WakeTimersText(WakeTimers answer, std::string_view what) {
  const std::string slot(what);
  switch (answer) {
    case WakeTimers::On:
      return "wake timers are on in the power plan";
    case WakeTimers::OffOnMains:
      return "wake timers are off in the power plan (on mains power): the computer may not wake for " + slot;
    case WakeTimers::OffOnBattery:
      return "wake timers are off in the power plan (on battery): the computer may not wake for " + slot;
    case WakeTimers::OffOnBoth:
      return "wake timers are off in the power plan: the computer may not wake for " + slot;
    case WakeTimers::CannotTell:
      break;
  }
  return "wake timers: cannot tell from the power plan whether the computer wakes for " + slot;
}

std::optional<std::string> WakeTimerWatch::Note(WakeTimers answer, std::string_view what) {
  if (answer == last_) return std::nullopt;
  last_ = answer;
  return WakeTimersText(answer, what);
}

}  // namespace planora
