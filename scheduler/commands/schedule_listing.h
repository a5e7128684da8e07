#pragma once
// The --list text: one line a slot, in slot order, the fields separated by
// a tab:
//
//   slot  once|daily  record|shutdown|run  yes|no  name-or-file  start  stop  channel
//
// (the name for a recording slot, the run file for slots 8-10, empty for the
// shut-down slot; an action slot's time is its start, its stop and channel
// are empty), every time as 24-hour HH:MM:SS. In a name, a file and a
// channel, a backslash is written "\\", a tab "\t", a CR "\r", a LF "\n"
// and any other control character "\xHH": every slot line has its 8 fields,
// and no control character reaches the caller's terminal. Then
//
//   next start  <YYYY-MM-DD HH:MM:SS>  <slot>      ("next start\tnone" when no recording is armed)
//   next wake   <YYYY-MM-DD HH:MM:SS>              ("next wake\tnone")
//   overlap     <slot>  <slot>                     one line a pair of armed recordings
//                                                  whose spans overlap or touch
//                                                  within the next 24 hours

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "civil_date.h"
#include "schedule.h"

namespace planora {

// The listing's last line for a schedule that no save has stored yet.
inline constexpr std::string_view kNewScheduleLine = "new schedule, not saved yet";

// The --list text of `schedule` at local time `now`.
std::string ScheduleListing(const Schedule& schedule, const DateTime& now);
// One slot's line of it, with its line break.
std::string SlotLine(const Schedule& schedule, int slot);
// The pairs (lower slot number first, in slot order) of armed recordings whose
// start-to-stop spans overlap or touch within the 24 hours from `now`,
// whatever their channels. A stop before its start ends on the next day; a
// one-shot recording counts once (the span under way, else the next one).
std::vector<std::pair<int, int>> OverlappingRecordings(const Schedule& schedule, const DateTime& now);

// What the listings (the table and the JSON) call a slot's kind: "record",
// "shutdown" or "run"; and how they write a time: 24-hour, whatever the
// user's locale.
std::string_view SlotKindWord(SlotKind kind);
std::string ListedTime(TimeOfDay time);

}  // namespace planora
