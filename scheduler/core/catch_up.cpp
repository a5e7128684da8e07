#include "catch_up.h"

namespace planora {

std::optional<long long> LastSecondIn(const LocalGap& gap, TimeOfDay time) {
  if (gap.before - gap.after < 2) return std::nullopt;
  const long long last = gap.before - 1;
  const long long daySecond = time.ms / 1000;
  long long sinceThen = (last - daySecond) % 86'400;
  if (sinceThen < 0) sinceThen += 86'400;
  const long long at = last - sinceThen;
  if (at <= gap.after) return std::nullopt;
  return at;
}

namespace {

void Add(std::string& list, const std::string& item) {
  if (!list.empty()) list += ", ";
  list += item;
}

}  // namespace

std::string CatchUpGap(const Schedule& schedule, const std::set<int>& running, const LocalGap& gap, Clock& clock,
                       const TimeFormat& format, EffectSink& sink) {
  const std::string viewer(kViewerFile);
  std::string replayed;
  std::string left;
  for (int slot : kTickOrder) {
    if (!schedule.Armed(slot)) continue;
    const std::string name = "slot " + std::to_string(slot);
    const SlotInfo& info = Slot(slot);
    if (!IsRecordingSlot(slot)) {
      if (LastSecondIn(gap, schedule.Action(slot).time)) {
        Add(left, name + (info.kind == SlotKind::Shutdown ? " shut-down" : " run-file"));
      }
      continue;
    }
    const std::optional<long long> start = LastSecondIn(gap, schedule.Recording(slot).start);
    const std::optional<long long> stop = LastSecondIn(gap, schedule.Recording(slot).stop);
    bool recording = running.contains(slot);
    if (recording && stop) {
      sink.Announce(slot, LaunchKind::Stop);
      sink.Launch(viewer, std::string(kStopParameters));
      Add(replayed, name + " stop");
      recording = false;
      if (info.oneShot) {
        sink.Disarm(slot);
        sink.Save();
        continue;
      }
    }
    if (recording || !start) {
      if (!recording && stop && info.oneShot) {
        sink.Disarm(slot);
        sink.Save();
        Add(left, name + " stop (disarmed)");
      }
      continue;
    }
    if (stop && *stop > *start) {
      const std::string item = name + " start and stop" + (info.oneShot ? " (disarmed)" : "");
      Add(left, item);
      sink.StartLeftOut(slot, item);
      if (info.oneShot) {
        sink.Disarm(slot);
        sink.Save();
      }
      continue;
    }
    // The schedule is read again: the effects above may have changed it.
    if (!schedule.Armed(slot)) continue;
    const std::string parameters = StartParameters(schedule.Recording(slot), clock, format);
    sink.Save();
    sink.Announce(slot, LaunchKind::Start);
    sink.Launch(viewer, parameters);
    Add(replayed, name + " start");
  }
  std::string account = "replayed: " + (replayed.empty() ? std::string("nothing") : replayed);
  account += "; not replayed: " + (left.empty() ? std::string("nothing") : left);
  return account;
}

}  // namespace planora
