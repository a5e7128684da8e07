/*
 * Builds the one-line JSON object for --list --json from the schedule and the facts the caller
 * hands over. ScheduleJson first lays down each top-level key with an empty or null value, then
 * fills in the parts that depend on the schedule, calling SlotJson for each slot. Readers
 * therefore find the same top-level keys even when the schedule could not be shown.
 */
#include "schedule_json.h"

#include <nlohmann/json.hpp>

#include "civil_date.h"
#include "history.h"
#include "next_start.h"
#include "power_keeper.h"
#include "schedule_listing.h"
#include "time_format.h"

namespace planora {

namespace {

// Ordered as written, so that a person reading it finds the clock first and
// each slot's number before its fields.
using Json = nlohmann::ordered_json;

using TextToUtf8 = std::function<std::string(std::string_view)>;

Json SlotJson(const Schedule& schedule, int slot, const TextToUtf8& text) {
  const SlotInfo& info = Slot(slot);
  Json json = {{"slot", slot},
               {"kind", SlotKindWord(info.kind)},
               {"repeat", info.oneShot ? "once" : "daily"},
               {"armed", schedule.Armed(slot)}};
  if (IsRecordingSlot(slot)) {
    const RecordingSlot& recording = schedule.Recording(slot);
    json["name"] = text(recording.name);
    json["start"] = ListedTime(recording.start);
    json["stop"] = ListedTime(recording.stop);
    json["channel"] = text(recording.channel);
  } else {
    const ActionSlot& action = schedule.Action(slot);
    if (info.kind == SlotKind::RunFile) json["file"] = text(action.file);
    // An action slot's time is listed as start, the same key as for recordings, although --set
    // calls it time.
    json["start"] = ListedTime(action.time);
  }
  return json;
}

}  // namespace

std::string ScheduleJson(const Schedule& schedule, const ScheduleJsonFacts& facts) {
  const TextToUtf8 text =
      facts.textToUtf8 ? facts.textToUtf8 : TextToUtf8([](std::string_view bytes) { return std::string(bytes); });
  std::vector<std::string> channels;
  for (const std::string& channel : facts.channels) channels.push_back(text(channel));
  const DateTime& now = facts.now.local;
  Json json = {
      {"clock", LocalTimeText(now)},
      {"utcOffsetSeconds", facts.now.utcOffsetSeconds},
      {"running", facts.running},
      {"loadFailed", facts.notShown.has_value()},
      {"message", facts.notShown ? Json(text(*facts.notShown)) : Json(nullptr)},
      {"saved", facts.saved},
      {"slots", Json::array()},
      {"channels", channels},
      {"nextStart", nullptr},
      {"nextWake", nullptr},
      {"overlaps", Json::array()},
      {"viewerMissing", facts.viewerMissing ? Json(text(*facts.viewerMissing)) : Json(nullptr)},
  };
  // The comparison keeps the unsigned subtraction from wrapping when the history is shorter than
  // the limit. With three lines more than the limit, the oldest three are skipped and the order
  // stays.
  const std::size_t firstLine = facts.history.size() > kJsonHistoryLines ? facts.history.size() - kJsonHistoryLines : 0;
  json["history"] =
      std::vector<std::string>(facts.history.begin() + static_cast<std::ptrdiff_t>(firstLine), facts.history.end());
  // With a reason in notShown the schedule is not read at all: slots and overlaps stay empty
  // arrays, and nextStart and nextWake stay null.
  if (!facts.notShown) {
    for (int slot = 1; slot <= kSlotCount; ++slot) json["slots"].push_back(SlotJson(schedule, slot, text));
    if (const std::optional<NextStart> next = NextRecordingStart(schedule, now)) {
      json["nextStart"] = {{"slot", next->slot}, {"at", LocalTimeText(next->when)}};
      // Subtracting in seconds carries over midnight, so a start just after it can give a wake
      // time on the day before.
      json["nextWake"] = LocalTimeText(FromLocalSeconds(LocalSeconds(next->when) - PowerKeeper::kWakeLeadSeconds));
    }
    for (const auto& [first, second] : OverlappingRecordings(schedule, now)) {
      json["overlaps"].push_back({first, second});
    }
  }
  // An indent of -1 keeps the object on one line. The replace handler puts a substitute character
  // for bytes that are not valid UTF-8, where the default handler would throw and lose the whole
  // listing.
  return json.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

}  // namespace planora
