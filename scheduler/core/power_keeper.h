#pragma once
// Which power requests the schedule needs, kept in step with the system:
// awake from a recording's start launch to its stop launch, and from the
// wake time to the start it wakes for; the wake time two minutes before the
// next armed recording start. Only changes reach the system and the history:
// a tick where nothing changed costs a few comparisons.

#include <optional>
#include <set>
#include <string>

#include "clock.h"
#include "history.h"
#include "next_start.h"
#include "power.h"
#include "schedule.h"
#include "wake_timers.h"

namespace planora {

class PowerKeeper {
 public:
  // How long before a start the computer wakes: time to resume and settle.
  static constexpr long long kWakeLeadSeconds = 120;

  // Without `power` nothing is asked and nothing written; without `history`
  // nothing is written. Neither is owned.
  PowerKeeper(Clock& clock, Power* power, History* history) : clock_(clock), power_(power), history_(history) {}
  // Lets go of what is held: the program's end needs no request.
  ~PowerKeeper();
  PowerKeeper(const PowerKeeper&) = delete;
  PowerKeeper& operator=(const PowerKeeper&) = delete;

  // The armed flags or the times changed: the next start is looked up again.
  void ScheduleChanged() { stale_ = true; }
  // Brings the requests in step with the schedule, the recordings running
  // (started by this process and not stopped) and the clock reading `now`.
  void Update(const Schedule& schedule, const std::set<int>& running, const ClockReading& now);

  // The wake time last handed to the system.
  std::optional<long long> wakeUtc() const { return wakeUtc_; }

 private:
  enum class Request { None, Asked, Held, Refused };

  void LookUpNextStart(const Schedule& schedule, long long nowLocal);
  void Ask(const std::string& why);
  void Release();
  void Write(const std::string& text);

  Clock& clock_;
  Power* power_;
  History* history_;
  bool stale_ = true;
  long long lookedUpAt_ = 0;  // local seconds of the last look-up
  std::optional<NextStart> next_;
  long long nextLocal_ = 0;  // local seconds of next_
  long long nextUtc_ = 0;    // its UTC second
  std::optional<long long> wakeUtc_;
  bool wakeSet_ = false;  // whether the system has been told a wake time yet
  Request request_ = Request::None;
  WakeTimerWatch wakeTimers_;
};

// `slot 3 "film"`: what a power request or a wake is for.
std::string SlotText(const Schedule& schedule, int slot);

}  // namespace planora
