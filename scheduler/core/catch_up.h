#pragma once
// What to do after a large gap in the clock (a resume from suspend, the clock
// set forward by hand): the recordings whose times fell in the gap, without a
// tick for every second of it.

#include <optional>
#include <set>
#include <string>

#include "clock.h"
#include "engine.h"
#include "schedule.h"
#include "time_format.h"

namespace planora {

// The local seconds strictly after `after` and strictly before `before`, both
// counted as LocalSeconds() counts them.
struct LocalGap {
  long long after = 0;
  long long before = 0;
};

// The last second in the gap at which the local time of day is `time`, if any.
std::optional<long long> LastSecondIn(const LocalGap& gap, TimeOfDay time);

// Hands `sink` what the gap leaves to do, slot by slot in tick order, with the
// schedule read as it stands when each slot's turn comes:
// - a recording in `running` (started by this process, not yet stopped) whose
//   stop fell in the gap gets its stop launch now; a one-shot slot is then
//   disarmed and saved, as at a stop in its own second;
// - a recording whose start and then its stop both fell in the gap gets no
//   launch, and the sink is told StartLeftOut; a one-shot slot is disarmed
//   and saved;
// - an armed recording whose start fell in the gap, with no stop after it in
//   the gap, starts now (saved first, as at a start in its own second); the
//   recording stamp comes from clock.NowDateTime(), the real time;
// - a one-shot recording not running whose stop alone fell in the gap is
//   disarmed and saved, without a launch;
// - shut-down and run-file actions are not replayed.
// Returns the account of what was and was not replayed, for the history.
std::string CatchUpGap(const Schedule& schedule, const std::set<int>& running, const LocalGap& gap, Clock& clock,
                       const TimeFormat& format, EffectSink& sink);

}  // namespace planora
