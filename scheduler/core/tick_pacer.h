#pragma once
// Which second of the wall clock each firing of the one-second timer serves.

#include "time_of_day.h"

namespace planora {

// Decides which second of the wall clock each firing of the timer serves, so
// that while the event loop is responsive every second gets exactly one tick:
// the timer is armed a few milliseconds past the next second boundary, and a
// firing that comes early, still in a second already served, only re-arms.
// A clock that time synchronisation steps back by a few seconds would show
// seconds already served again: those are not served twice. A larger step
// back (a change of the clock by hand) starts afresh.
class TickPacer {
 public:
  static constexpr int kOffsetMs = 2;
  static constexpr long long kStepBackToleranceSeconds = 10;
  // Whether a firing at `now` should run the tick (and marks that second served).
  bool ShouldTick(const DateTime& now);
  // How long to arm the timer for, from `now`.
  static int DelayMs(TimeOfDay now) { return 1000 - now.Millisecond() + kOffsetMs; }

 private:
  bool any_ = false;
  long long served_ = 0;  // seconds since 1970-01-01, local time
};

}  // namespace planora
