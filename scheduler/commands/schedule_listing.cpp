#include "schedule_listing.h"

#include <algorithm>
#include <optional>

#include "history.h"
#include "next_start.h"
#include "power_keeper.h"
#include "time_format.h"

namespace planora {

namespace {

constexpr long long kDaySeconds = 86'400;

// A recording's span on the local calendar, in seconds.
struct Span {
  long long begin = 0;
  long long end = 0;
};

// The spans of an armed recording that reach into [now, now + 24 h]: one
// that began yesterday or today and is still under way, and the ones to
// come; a one-shot recording only its first of them.
std::vector<Span> SpansAhead(const RecordingSlot& recording, bool oneShot, long long midnight, long long now) {
  const long long start = recording.start.ms / 1000;
  const long long stop = recording.stop.ms / 1000;
  const long long length = stop >= start ? stop - start : stop + kDaySeconds - start;
  std::vector<Span> spans;
  for (long long day = -1; day <= 1; ++day) {
    const Span span{midnight + day * kDaySeconds + start, midnight + day * kDaySeconds + start + length};
    if (span.end < now || span.begin > now + kDaySeconds) continue;
    spans.push_back(span);
    if (oneShot) break;
  }
  return spans;
}

}  // namespace

std::string SlotLine(const Schedule& schedule, int slot) {
  const SlotInfo& info = Slot(slot);
  std::string line = std::to_string(slot) + "\t" + (info.oneShot ? "once" : "daily") + "\t" +
                     std::string(SlotKindWord(Slot(slot).kind)) + "\t" + (schedule.Armed(slot) ? "yes" : "no") + "\t";
  if (IsRecordingSlot(slot)) {
    const RecordingSlot& recording = schedule.Recording(slot);
    // The texts come from the user and canali.txt: escaped, so that a tab
    // cannot add a field nor a control character reach the caller's terminal.
    line += EscapeField(recording.name) + "\t" + ListedTime(recording.start) + "\t" + ListedTime(recording.stop) +
            "\t" + EscapeField(recording.channel);
  } else {
    const ActionSlot& action = schedule.Action(slot);
    line += (info.kind == SlotKind::RunFile ? EscapeField(action.file) : std::string()) + "\t" +
            ListedTime(action.time) + "\t\t";
  }
  return line + "\n";
}

std::string ScheduleListing(const Schedule& schedule, const DateTime& now) {
  std::string text;
  for (int slot = 1; slot <= kSlotCount; ++slot) text += SlotLine(schedule, slot);
  const std::optional<NextStart> next = NextRecordingStart(schedule, now);
  if (next) {
    text += "next start\t" + LocalTimeText(next->when) + "\t" + std::to_string(next->slot) + "\n";
    text += "next wake\t" + LocalTimeText(FromLocalSeconds(LocalSeconds(next->when) - PowerKeeper::kWakeLeadSeconds)) +
            "\n";
  } else {
    text += "next start\tnone\nnext wake\tnone\n";
  }
  for (const auto& [first, second] : OverlappingRecordings(schedule, now)) {
    text += "overlap\t" + std::to_string(first) + "\t" + std::to_string(second) + "\n";
  }
  return text;
}

std::vector<std::pair<int, int>> OverlappingRecordings(const Schedule& schedule, const DateTime& now) {
  const long long nowSeconds = LocalSeconds(now);
  const long long midnight = LocalSeconds(DateTime{now.date, {}});
  std::vector<std::pair<int, std::vector<Span>>> armed;
  for (int slot = 1; slot <= kSlotCount; ++slot) {
    if (!IsRecordingSlot(slot) || !schedule.Armed(slot)) continue;
    armed.emplace_back(slot, SpansAhead(schedule.Recording(slot), Slot(slot).oneShot, midnight, nowSeconds));
  }
  std::vector<std::pair<int, int>> pairs;
  for (std::size_t i = 0; i < armed.size(); ++i) {
    for (std::size_t j = i + 1; j < armed.size(); ++j) {
      const bool meet = std::ranges::any_of(armed[i].second, [&](const Span& a) {
        return std::ranges::any_of(armed[j].second, [&](const Span& b) {
          // Touching counts: the viewer has one tuner, and the stop of one
          // (/StopRecord /Exit) ends the other that starts in its second.
          return a.begin <= b.end && b.begin <= a.end;
        });
      });
      if (meet) pairs.emplace_back(armed[i].first, armed[j].first);
    }
  }
  return pairs;
}

std::string_view SlotKindWord(SlotKind kind) {
  switch (kind) {
    case SlotKind::Recording:
      return "record";
    case SlotKind::Shutdown:
      return "shutdown";
    case SlotKind::RunFile:
      return "run";
  }
  return "";
}

std::string ListedTime(TimeOfDay time) { return TimeText(TimeFormat{}, time); }

}  // namespace planora
