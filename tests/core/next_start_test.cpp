// The next armed recording start: the time for which the computer is woken.
#include "next_start.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "times.h"

namespace planora {
namespace {

using test::At;

struct Armed {
  int slot;
  TimeOfDay start;  // the action's time for an action slot
  TimeOfDay stop;
};

struct Case {
  std::string what;
  DateTime now;
  std::vector<Armed> armed;
  std::optional<NextStart> expected;
};

constexpr Date kToday{2026, 3, 14};
constexpr Date kTomorrow{2026, 3, 15};

std::string Describe(const std::optional<NextStart>& next) {
  if (!next) return "none";
  const DateTime& when = next->when;
  return "slot " + std::to_string(next->slot) + " at " + std::to_string(when.date.year) + "-" +
         std::to_string(when.date.month) + "-" + std::to_string(when.date.day) + " " + std::to_string(when.time.ms);
}

TEST(NextRecordingStart, Table) {
  const DateTime noon{kToday, At(12, 0, 0, 400)};
  // Every slot armed, actions the earliest: only recordings count.
  std::vector<Armed> all;
  for (int slot = 1; slot <= kSlotCount; ++slot) all.push_back({slot, At(13, 0, 0), At(14, 0, 0)});
  for (int slot = 7; slot <= 10; ++slot) all[static_cast<std::size_t>(slot - 1)].start = At(12, 30, 0);
  all[12].start = At(12, 45, 0);  // slot 13 the earliest recording

  const std::vector<Case> cases = {
      {"nothing armed", noon, {}, std::nullopt},
      {"actions alone never wake",
       noon,
       {{7, At(13, 0, 0), {}}, {8, At(13, 0, 0), {}}, {9, At(13, 0, 0), {}}},
       std::nullopt},
      {"daily, later today", noon, {{11, At(21, 30, 0), At(23, 0, 0)}}, NextStart{{kToday, At(21, 30, 0)}, 11}},
      {"daily, passed today: tomorrow",
       noon,
       {{12, At(9, 0, 0), At(10, 0, 0)}},
       NextStart{{kTomorrow, At(9, 0, 0)}, 12}},
      {"daily, starting in this second: tomorrow",
       noon,
       {{12, At(12, 0, 0), At(13, 0, 0)}},
       NextStart{{kTomorrow, At(12, 0, 0)}, 12}},
      {"daily, running: tomorrow", noon, {{14, At(11, 0, 0), At(13, 0, 0)}}, NextStart{{kTomorrow, At(11, 0, 0)}, 14}},
      {"one-shot, later today", noon, {{3, At(21, 30, 0), At(23, 0, 0)}}, NextStart{{kToday, At(21, 30, 0)}, 3}},
      {"one-shot, running: its stop disarms it first", noon, {{3, At(11, 0, 0), At(13, 0, 0)}}, std::nullopt},
      {"one-shot, start and stop passed: tomorrow",
       noon,
       {{4, At(10, 0, 0), At(11, 0, 0)}},
       NextStart{{kTomorrow, At(10, 0, 0)}, 4}},
      {"one-shot, start and stop in one second",
       noon,
       {{5, At(20, 0, 0), At(20, 0, 0)}},
       NextStart{{kToday, At(20, 0, 0)}, 5}},
      {"one-shot across midnight, not yet started",
       noon,
       {{6, At(23, 0, 0), At(1, 0, 0)}},
       NextStart{{kToday, At(23, 0, 0)}, 6}},
      {"one-shot across midnight, running", {kTomorrow, At(0, 30, 0)}, {{6, At(23, 0, 0), At(1, 0, 0)}}, std::nullopt},
      {"the earliest of several",
       noon,
       {{11, At(22, 0, 0), At(23, 0, 0)}, {2, At(8, 0, 0), At(9, 0, 0)}, {13, At(14, 0, 0), At(15, 0, 0)}},
       NextStart{{kToday, At(14, 0, 0)}, 13}},
      {"tomorrow's before today's: the earlier",
       noon,
       {{11, At(22, 0, 0), At(23, 0, 0)}, {12, At(6, 0, 0), At(7, 0, 0)}},
       NextStart{{kToday, At(22, 0, 0)}, 11}},
      {"two at once: tick order",
       noon,
       {{12, At(20, 0, 0), At(21, 0, 0)}, {6, At(20, 0, 0), At(22, 0, 0)}},
       NextStart{{kToday, At(20, 0, 0)}, 6}},
      {"all armed", noon, all, NextStart{{kToday, At(12, 45, 0)}, 13}},
      {"across midnight and the year",
       {{2026, 12, 31}, At(23, 59, 30)},
       {{11, At(0, 0, 10), At(1, 0, 0)}},
       NextStart{{{2027, 1, 1}, At(0, 0, 10)}, 11}},
      {"across the end of February",
       {{2028, 2, 28}, At(23, 0, 0)},
       {{1, At(7, 0, 0), At(8, 0, 0)}},
       NextStart{{{2028, 2, 29}, At(7, 0, 0)}, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Schedule schedule;
    for (const Armed& a : c.armed) {
      schedule.SetArmed(a.slot, true);
      if (IsRecordingSlot(a.slot)) {
        schedule.Recording(a.slot).start = a.start;
        schedule.Recording(a.slot).stop = a.stop;
      } else {
        schedule.Action(a.slot).time = a.start;
      }
    }
    EXPECT_EQ(Describe(NextRecordingStart(schedule, c.now)), Describe(c.expected));
  }
}

}  // namespace
}  // namespace planora
