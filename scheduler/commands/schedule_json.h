#pragma once
// The schedule as JSON, for scripts and for planora-remote's page: what
// `planora --list --json` prints. One object:
//
//   {"clock": "2026-12-14 21:29:05", "utcOffsetSeconds": 3600,
//    "running": true, "loadFailed": false, "message": null, "saved": true,
//    "slots": [{"slot": 3, "kind": "record", "repeat": "once", "armed": true,
//               "name": "film", "start": "21:30:00", "stop": "23:00:00", "channel": "RAI1"},
//              {"slot": 7, "kind": "shutdown", "repeat": "daily", "armed": false, "start": "01:00:00"},
//              {"slot": 8, "kind": "run", "repeat": "daily", "armed": false, "file": "beeper", "start": "07:00:00"},
//              ...],
//    "channels": ["RAI1", "La 7"],
//    "nextStart": {"slot": 3, "at": "2026-12-14 21:30:00"}, "nextWake": "2026-12-14 21:28:00",
//    "overlaps": [[3, 12]],
//    "viewerMissing": null,
//    "history": ["2026-12-14 21:30:00 +0100 slot 3 start ...", ...]}
//
// Times are 24-hour whatever the locale; the clock and the moments are the
// PC's local time. "running" says whether the running copy answered (with
// none running, the store did, and the channel list is unknown: empty).
// When the schedule cannot be shown whole (the running copy's last load
// failed, or the store cannot be read), "loadFailed" is true, "message"
// says why, and "slots", "overlaps" are empty and the next start and wake
// null: values the user never saw are not shown as the schedule. "saved" is
// false for a new schedule that was never stored (a first start: the store
// holds none of the values), which the slots then show.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "clock.h"
#include "schedule.h"

namespace planora {

// The history lines that the JSON carries at most: the newest.
inline constexpr std::size_t kJsonHistoryLines = 50;

// What the JSON says beside the schedule itself.
struct ScheduleJsonFacts {
  ClockReading now;  // the PC's clock
  bool running = false;
  // Why the schedule is not shown; none when it is.
  std::optional<std::string> notShown;
  // Whether the schedule shown is stored: false for a new one never saved.
  bool saved = true;
  std::vector<std::string> channels;
  std::optional<std::string> viewerMissing;
  std::vector<std::string> history;  // oldest first, in UTF-8
  // How the schedule's texts, the channel list and the messages read as
  // UTF-8: as they are where unset; planora.exe keeps them in the ANSI code
  // page, as its controls show them.
  std::function<std::string(std::string_view)> textToUtf8;
};

// The JSON text of `schedule` (on one line, with a line break at its end).
// Texts that are still not UTF-8 after facts.textToUtf8 (Windows-1252 names
// read from an old store) have each bad byte replaced by U+FFFD, so that the
// text is always JSON.
std::string ScheduleJson(const Schedule& schedule, const ScheduleJsonFacts& facts);

}  // namespace planora
