#include "next_start.h"

#include "civil_date.h"

namespace planora {

namespace {

constexpr long long kDaySeconds = 86'400;

// The first local second after `now` at which the time of day is `time`.
long long NextOccurrence(long long now, TimeOfDay time) {
  const long long midnight = now - ((now % kDaySeconds) + kDaySeconds) % kDaySeconds;
  const long long today = midnight + time.ms / 1000;
  return today > now ? today : today + kDaySeconds;
}

}  // namespace

std::optional<NextStart> NextRecordingStart(const Schedule& schedule, const DateTime& now) {
  const long long nowSeconds = LocalSeconds(now);
  std::optional<long long> first;
  int firstSlot = 0;
  for (int slot : kTickOrder) {
    if (!IsRecordingSlot(slot) || !schedule.Armed(slot)) continue;
    const RecordingSlot& recording = schedule.Recording(slot);
    const long long start = NextOccurrence(nowSeconds, recording.start);
    // A start and a stop in one second: the engine starts, then stops.
    if (Slot(slot).oneShot && NextOccurrence(nowSeconds, recording.stop) < start) continue;
    if (!first || start < *first) {
      first = start;
      firstSlot = slot;
    }
  }
  if (!first) return std::nullopt;
  return NextStart{FromLocalSeconds(*first), firstSlot};
}

}  // namespace planora
