#pragma once
// What the scheduler launched, when, and how it went: one line a launch in a
// history file, so that a user can find out afterwards why a recording was
// made late, twice or not at all. Writing the history never disturbs the
// schedule: a history that cannot be written is skipped.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "time_of_day.h"

namespace planora {

// A local moment with the offset of local time from UTC at that moment.
struct LocalMoment {
  DateTime local;
  int utcOffsetSeconds = 0;  // local time minus UTC, e.g. +3600 in Rome in winter
};

enum class LaunchKind { Start, Stop, Shutdown, RunFile };

// Why a launch came later than its second.
enum class LateReason { None, Stall, TimeStep, DaylightSaving, Resume };

// The outcome of one launch, as the platform's launcher reports it.
struct LaunchResult {
  bool started = false;
  std::string failure;  // the system's reason when not started, e.g. "No such file or directory"
  // The file that the launcher ran, or tried to run, in place of a bare name
  // that it found only with a program ending, as the Windows shell finds
  // "spegni.exe" for "spegni"; empty where the file ran under its own name.
  std::string ran = {};
};

struct HistoryEntry {
  LocalMoment when;  // the real time of the launch
  int slot = 0;
  LaunchKind kind = LaunchKind::Start;
  std::string file;
  std::string parameters;
  LaunchResult result;
  long long lateSeconds = 0;  // 0 for a launch in its own second
  LateReason reason = LateReason::None;
  std::string notSaved = {};  // why the save before a recording start failed, if it did
};

// One line of the history, without its line break: the local date and time
// with the UTC offset, the slot, the kind, the file in quotes, the parameter
// text in quotes, the result (with the file that ran in its place, when the
// launcher found another) and, for a late launch, how late and why, e.g.
//   2026-03-29 03:00:00 +0200 slot 3 start "../Vidmora.exe" "/Minimize /CH:\"RAI1\"" started, 3600 s late (resume)
//   2026-03-29 03:00:00 +0200 slot 12 shut-down "spegni" "20 s" failed: No such file or directory
//   2026-03-29 03:00:00 +0200 slot 12 shut-down "spegni" "20 s" started (spegni.exe)
//   2026-03-29 03:00:00 +0200 slot 9 run-file "runpva" failed (runpva.bat): wine is not installed
//   2026-03-29 21:30:00 +0200 slot 3 start "../Vidmora.exe" "/Minimize /CH:\"RAI1\" /StartRecord" started; schedule
//     not saved: Cannot create file memo.txt.
// A control character in a text (CR, LF, tab, ...) is written as an escape
// (\r, \n, \t, \x1b), so that every line stays one line; in a quoted text
// a double quote and a backslash are escaped too (\" and \\), so that no
// file, name or parameter can close its quotes and forge the words after it.
std::string HistoryLine(const HistoryEntry& entry);

// A line that says what a large gap in the clock (a resume, a clock set
// forward by hand) replayed and what it left out; `what` is that account:
//   2026-03-30 07:12:04 +0200 gap of 28800 s (resume): replayed slot 11 start; left out slot 13 run-file
std::string GapLine(const LocalMoment& when, long long gapSeconds, LateReason reason, const std::string& what);
// GapLine without its moment: "gap of 28800 s (resume): ...".
std::string GapText(long long gapSeconds, LateReason reason, const std::string& what);

// A line of its own about the program or the computer's sleep: the moment,
// then what it says, e.g.
//   2026-03-29 21:00:00 +0200 viewer "../Vidmora.exe" not found: no file "/home/anna/Vidmora.exe"
//   2026-03-29 21:30:00 +0200 keep awake for slot 3 "film": taken
//   2026-03-29 23:00:00 +0200 keep awake: released
//   2026-03-29 23:00:00 +0200 wake time 2026-03-30 21:28:00 +0200 for slot 3 "film"
//   2026-03-30 21:31:00 +0200 wake time none
std::string NoteLine(const LocalMoment& when, std::string_view what);

// The parts of a line, for those who build or read lines of their own.
std::string_view KindName(LaunchKind kind);      // "start", "stop", "shut-down", "run-file"
std::string_view ReasonName(LateReason reason);  // "", "stall", "time step", "daylight saving", "resume"
// "2026-03-29 03:00:00": the ISO date and the time to the second.
std::string LocalTimeText(const DateTime& when);
// "2026-03-29 03:00:00 +0200": LocalTimeText, then the offset.
std::string MomentText(const LocalMoment& when);
// `text` with every control character escaped as described at HistoryLine.
std::string EscapeControls(std::string_view text);
// EscapeControls(text) with each backslash doubled as well: a field of a
// tab-separated line, which then holds no tab and reads back unambiguously.
std::string EscapeField(std::string_view text);

// The most bytes a text quoted in a line (a file, a parameter text, a reason,
// a name) takes once escaped, so that a line stays a line and the file keeps
// its size however long a name the user typed; a longer text is cut there and
// ends in kCutMark.
inline constexpr std::size_t kMaxQuotedBytes = 1000;
inline constexpr std::string_view kCutMark = "[...]";
// EscapeControls(text) with each double quote and backslash escaped (\"
// and \\), cut after at most kMaxQuotedBytes bytes at a
// character's boundary (never inside a UTF-8 sequence or an escape) and then
// marked with kCutMark.
std::string QuotedText(std::string_view text);

// Where the history goes: a file on disk, or a list in tests.
class History {
 public:
  virtual ~History() = default;
  // Appends one line. Never throws: a history that cannot be written is skipped.
  virtual void Append(const std::string& line) noexcept = 0;
  // The newest `count` lines (at most), oldest first, without their line
  // breaks, for those who show the history (planora --list --json). None
  // where the history cannot be read back; never throws.
  virtual std::vector<std::string> LastLines(std::size_t count) noexcept {
    (void)count;
    return {};
  }
};

// Appends `line` to `history`, or does nothing where there is no history.
inline void AppendTo(History* history, const std::string& line) noexcept {
  if (history != nullptr) history->Append(line);
}

}  // namespace planora
