#pragma once
// planora's command line: see and set the schedule from a terminal or a
// script. The running copy answers --list and --set against its window; with
// no copy running they go to the store itself. Free of any toolkit: each
// front end only carries the bytes between the caller and the window.
//
//   planora --list [--json]
//   planora --set SLOT FIELD=VALUE...
//   planora --help | --version
//
// --list prints one line a slot, in slot order, the fields separated by a tab:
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

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "clock.h"
#include "history.h"
#include "schedule.h"
#include "scheduler_window.h"
#include "store.h"
#include "time_format.h"

namespace planora {

// What a command answers: exit status, and the text that goes to standard
// output when the status is 0, to standard error otherwise.
struct CommandAnswer {
  int exitCode = 0;
  std::string text;
  friend bool operator==(const CommandAnswer&, const CommandAnswer&) = default;
};

// The answer of a caller whose running copy does not answer in time.
inline constexpr std::string_view kNotAnswering = "planora does not answer";
// How long a caller waits for the running copy's answer.
inline constexpr int kAnswerPatienceSeconds = 5;

// planora's own arguments out of a program's argv (argv[0] excluded): from the
// first argument that begins with "--" on; empty when there is none (the
// window starts as today).
std::vector<std::string> OwnArguments(const std::vector<std::string>& argv);

// Answers that need no schedule: --help, --version, and a command line that
// does not parse (exit 2 with the usage). Nothing for --list / --set that parse.
std::optional<CommandAnswer> AnswerWithoutSchedule(const std::vector<std::string>& args);

// The wire: one request line per connection, one answer, then close.
//   request:  "command" then for each argument "\t" + argument, then "\n"
//             (an argument holding a tab, CR or LF is refused locally, exit 2)
//   answer:   "<exit status>\n" + text
std::string CommandRequestLine(const std::vector<std::string>& args);
// None when not a command line. The line may come with or without its "\n".
std::optional<std::vector<std::string>> CommandRequestArguments(std::string_view line);
std::string CommandAnswerText(const CommandAnswer& answer);
CommandAnswer CommandAnswerOfText(std::string_view text);  // a malformed answer -> exit 1 "planora does not answer"

// In the running copy, on the window's thread: --list / --set against the window.
// --set applies its fields as typed edits, all of them or (one bad) none,
// and saves as "Salva" does; it answers with the slot's --list line.
CommandAnswer AnswerInRunningWindow(SchedulerWindow& window, const std::vector<std::string>& args);

// With no copy running (the caller holds the single-copy lock): --list and
// --set against the store. The schedule is loaded from `registry` alone:
// memo.txt and canali.txt belong to the working folder of the copy that
// runs, not to the caller's, so they are neither read nor written. --set
// saves only when every field is good, and writes the times in the form of
// the times already stored; it refuses when the load fails (a store that
// cannot be read, times that do not read under `format`) and when that form
// is not one that `format`'s locale writes.
CommandAnswer AnswerFromStore(Registry& registry, const TimeFormat& format, Clock& clock,
                              const std::vector<std::string>& args);

// `planora --list --json` (schedule_json.h): whether `args` ask for it. The
// running copy answers it even when its last load failed (the JSON says so),
// and so does the store when it cannot be read: exit status 0 either way.
bool IsJsonListing(const std::vector<std::string>& args);

// AnswerFromStore, with the newest lines of `history` in a --list --json
// (none where it is null), the store's texts read as UTF-8 by `textToUtf8`
// (as they are where it is null; ScheduleJsonFacts::textToUtf8).
CommandAnswer AnswerFromStore(Registry& registry, const TimeFormat& format, Clock& clock,
                              const std::vector<std::string>& args, History* history,
                              std::function<std::string(std::string_view)> textToUtf8 = nullptr);

// The pieces, for the callers above and their tests.

std::string UsageText();

// The --list text of `schedule` at local time `now`.
std::string ScheduleListing(const Schedule& schedule, const DateTime& now);
// One slot's line of it, with its line break.
std::string SlotLine(const Schedule& schedule, int slot);
// The pairs (lower slot number first, in slot order) of armed recordings whose
// start-to-stop spans overlap or touch within the 24 hours from `now`,
// whatever their channels. A stop before its start ends on the next day; a
// one-shot recording counts once (the span under way, else the next one).
std::vector<std::pair<int, int>> OverlappingRecordings(const Schedule& schedule, const DateTime& now);

// A time given on the command line: 24-hour HH:MM or HH:MM:SS, whatever the
// locale. Throws "'<text>' is not a valid time".
TimeOfDay CommandLineTime(std::string_view text);

}  // namespace planora
