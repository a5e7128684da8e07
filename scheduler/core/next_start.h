#pragma once
// When the next armed recording starts: the moment for which a sleeping
// computer has to be woken. Only recordings count; a shut-down or a run-file
// action never wakes the computer.

#include <optional>

#include "schedule.h"
#include "time_of_day.h"

namespace planora {

struct NextStart {
  DateTime when;  // local date and time of the start
  int slot = 0;
};

// The first start, after the second of `now`, of an armed recording slot (1-6
// and 11-14), with the earlier slot in tick order when two start together.
// Every armed slot starts at its start time each day, today when that time is
// still ahead, else tomorrow. A one-shot slot is disarmed at its stop, so it
// counts only when that start comes no later than its next stop: a one-shot
// recording already under way (its stop comes first) does not start again.
std::optional<NextStart> NextRecordingStart(const Schedule& schedule, const DateTime& now);

}  // namespace planora
