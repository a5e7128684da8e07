// A month of the scheduler window in Europe/Rome, across a change of summer
// time, with every slot armed, a few changes of the clock by hand, a stall
// and a three-hour suspend. The window is driven through a clock whose local
// time and offset come from the system's time-zone rules, one second of real
// time after the other; only where no slot is due for a while does the clock
// go on in one stride (a large gap with nothing to catch up on). Every daily
// slot fires once each local day, every one-shot once, every stop after its
// start, except where a jump of the clock says otherwise.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "civil_date.h"
#include "memory_history.h"
#include "memory_store.h"
#include "quiet_view.h"
#include "scheduler_window.h"
#include "scoped_time_zone_posix.h"
#include "system_clock.h"
#include "tick_pacer.h"

namespace planora {
namespace {

using test::ScopedTimeZone;
constexpr TimeOfDay At(int h, int m, int s = 0) { return TimeOfDay::FromHms(h, m, s); }

// Real time with its steady counts, shown through the system's zone rules.
class SimulatedClock final : public Clock {
 public:
  long long utcMs = 0;
  long long awakeMs = 7'000'000;
  long long sinceBootMs = 9'000'000;

  ClockReading Read() override {
    if (utcMs != shownUtcMs_) {
      shownUtcMs_ = utcMs;
      shown_ = LocalTimeAt(utcMs / 1000, static_cast<int>(utcMs % 1000));
    }
    return {shown_.local, shown_.utcOffsetSeconds, awakeMs, sinceBootMs};
  }
  TimeOfDay Now() override { return Read().local.time; }
  DateTime NowDateTime() override { return Read().local; }

  void Run(long long ms) {
    utcMs += ms;
    awakeMs += ms;
    sinceBootMs += ms;
  }

 private:
  long long shownUtcMs_ = -1;
  LocalMoment shown_;
};

// UTC seconds of a local moment in the zone in force (the earlier one when
// the moment comes twice).
long long UtcOf(const DateTime& local) {
  tm parts{};
  parts.tm_year = local.date.year - 1900;
  parts.tm_mon = local.date.month - 1;
  parts.tm_mday = local.date.day;
  parts.tm_hour = local.time.Hour();
  parts.tm_min = local.time.Minute();
  parts.tm_sec = local.time.Second();
  parts.tm_isdst = -1;
  return static_cast<long long>(mktime(&parts));
}

struct SlotTime {
  int slot;
  LaunchKind kind;
  TimeOfDay time;
};

// What the month arms: all fourteen slots.
const SlotTime kTimes[] = {
    {1, LaunchKind::Start, At(1, 0)},        {1, LaunchKind::Stop, At(1, 10)},
    {2, LaunchKind::Start, At(5, 0)},        {2, LaunchKind::Stop, At(5, 5)},
    {3, LaunchKind::Start, At(21, 5)},       {3, LaunchKind::Stop, At(22, 30)},
    {4, LaunchKind::Start, At(9, 0)},        {4, LaunchKind::Stop, At(9, 30)},
    {5, LaunchKind::Start, At(15, 0)},       {5, LaunchKind::Stop, At(15, 0, 5)},
    {6, LaunchKind::Start, At(18, 0)},       {6, LaunchKind::Stop, At(18, 30)},
    {11, LaunchKind::Start, At(2, 30)},      {11, LaunchKind::Stop, At(2, 45)},
    {12, LaunchKind::Start, At(21, 0)},      {12, LaunchKind::Stop, At(23, 0)},
    {13, LaunchKind::Start, At(23, 59, 30)}, {13, LaunchKind::Stop, At(0, 0, 30)},
    {14, LaunchKind::Start, At(7, 0)},       {14, LaunchKind::Stop, At(7, 30)},
    {7, LaunchKind::Shutdown, At(4, 0)},     {8, LaunchKind::RunFile, At(12, 0, 10)},
    {9, LaunchKind::RunFile, At(10, 0)},     {10, LaunchKind::RunFile, At(10, 0, 1)},
};

// A launch as the history tells it: which slot, what, and the local second
// it was due (the launch's own second less its lateness).
struct Fired {
  int slot;
  std::string kind;
  long long due;
};

std::vector<Fired> ReadHistory(const std::vector<std::string>& lines) {
  std::vector<Fired> fired;
  for (const std::string& line : lines) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, slot = 0;
    char kind[16] = {};
    if (std::sscanf(line.c_str(), "%d-%d-%d %d:%d:%d %*s slot %d %15s", &year, &month, &day, &hour, &minute, &second,
                    &slot, kind) != 8) {
      continue;  // a gap's line
    }
    // ", <n> s late": the digits before " s late".
    long long lateSeconds = 0;
    if (const auto late = line.rfind(" s late"); late != std::string::npos) {
      const auto digits = line.rfind(' ', late - 1) + 1;
      lateSeconds = std::stoll(line.substr(digits, late - digits));
    }
    const DateTime when{{year, month, day}, At(hour, minute, second)};
    fired.push_back({slot, kind, LocalSeconds(when) - lateSeconds});
    EXPECT_NE(line.find(" started"), std::string::npos) << line;
  }
  return fired;
}

std::string KindText(LaunchKind kind) { return std::string(KindName(kind)); }

struct Month {
  DateTime first;  // local, 00:10 of the first day
  int days;
};

void PrintTo(const Month& month, std::ostream* out) {
  const Date& date = month.first.date;
  *out << month.days << " days from " << date.year << "-" << date.month << "-" << date.day;
}

class ClockMonth : public ::testing::TestWithParam<Month> {};

TEST_P(ClockMonth, EverySlotFiresOnceADayThroughJumpsSuspendAndSummerTime) {
  const ScopedTimeZone rome("Europe/Rome");
  const Month month = GetParam();
  SimulatedClock clock;
  test::MemoryFiles files;
  files.files["canali.txt"] = "RAI1\r\n";
  test::MemoryRegistry registry;
  test::MemoryHistory history;
  int launches = 0;
  auto services = [&] {
    WindowServices made{.clock = clock,
                        .files = files,
                        .makeRegistry = [&] { return registry.Borrow(); },
                        .launch =
                            [&](const std::string&, const std::string&) {
                              ++launches;
                              return LaunchResult{true, {}};
                            },
                        .format = TimeFormat{}};
    made.history = &history;
    return made;
  };
  {
    test::QuietView view;
    SchedulerWindow setup(view, services());
    setup.StartUp();
    for (const SlotTime& t : kTimes) {
      if (IsRecordingSlot(t.slot)) {
        setup.TextEdited(t.slot, Field::Channel, "RAI1");
        setup.TextEdited(t.slot, Field::Name, "auto");
      } else if (t.kind == LaunchKind::RunFile) {
        setup.TextEdited(t.slot, Field::File, "beeper");
      }
      setup.TimeEdited(t.slot, t.kind == LaunchKind::Stop ? Field::Stop : Field::Start, t.time);
      setup.CheckBoxToggled(t.slot, true);
    }
    setup.SaveClicked();
  }
  test::QuietView view;
  SchedulerWindow window(view, services());
  window.StartUp();
  ASSERT_TRUE(view.errors.empty());

  auto day = [&](int index, TimeOfDay time) {
    DateTime when = FromLocalSeconds(LocalSeconds({month.first.date, {}}) + index * 86'400LL);
    when.time = time;
    return UtcOf(when);
  };
  // The jumps of the clock, at the first firing at or after their moment.
  struct Event {
    long long utc;
    std::function<void()> apply;
  };
  const std::vector<Event> events = {
      {day(2, At(12, 0, 5)), [&] { clock.utcMs += 30'000; }},   // set 30 s forward
      {day(4, At(21, 59, 50)), [&] { clock.utcMs -= 5'000; }},  // set 5 s back
      {day(6, At(21, 10)), [&] { clock.utcMs += 3 * 3'600'000LL, clock.sinceBootMs += 3 * 3'600'000LL; }},
      {day(9, At(6, 59)), [&] { clock.utcMs += 120'000; }},    // set 2 minutes forward
      {day(11, At(8, 0)), [&] { clock.utcMs -= 3'600'000; }},  // set an hour back
      {day(13, At(23, 59, 20)), [&] { clock.Run(20'000); }},   // a stall of 20 s
  };
  std::size_t nextEvent = 0;

  // Whether real time may go on from `utc` to `utc + stride` in one stride:
  // no slot due and no jump of the clock until a minute after it, and no
  // change of the zone's offset on the way.
  auto quiet = [&](long long utc, long long stride) {
    const long long end = utc + stride + 61;
    if (nextEvent < events.size() && events[nextEvent].utc <= end) return false;
    const LocalMoment from = LocalTimeAt(utc);
    if (LocalTimeAt(end).utcOffsetSeconds != from.utcOffsetSeconds) return false;
    const long long first = LocalSeconds(from.local) + 1;
    for (const SlotTime& t : kTimes) {
      const long long daySecond = t.time.ms / 1000;
      long long at = first + ((daySecond - first) % 86'400 + 86'400) % 86'400;
      if (at <= first + stride + 61) return false;
    }
    return true;
  };

  TickPacer pacer;
  const long long startUtc = UtcOf(month.first);
  const long long endUtc = startUtc + month.days * 86'400LL;
  clock.utcMs = startUtc * 1000 + 5;
  long long firings = 0;
  while (clock.utcMs < endUtc * 1000) {
    while (nextEvent < events.size() && clock.utcMs >= events[nextEvent].utc * 1000) events[nextEvent++].apply();
    window.ServeTick(pacer.Plan(clock.Read()));
    ++firings;
    long long stride = 1;
    for (const long long candidate : {3600LL, 600LL, 120LL}) {
      if (quiet(clock.utcMs / 1000, candidate)) {
        stride = candidate;
        break;
      }
    }
    clock.Run(stride * 1000);
  }
  EXPECT_TRUE(view.errors.empty());

  // What came, by slot, kind and local day.
  const std::vector<Fired> fired = ReadHistory(history.lines);
  EXPECT_EQ(static_cast<int>(fired.size()), launches);
  std::map<std::tuple<int, std::string, long long>, int> got;
  std::map<int, std::vector<std::string>> kindsBySlot;
  for (const Fired& f : fired) {
    ++got[{f.slot, f.kind, f.due / 86'400}];
    kindsBySlot[f.slot].push_back(f.kind);
  }

  // What should have: each daily slot once a local day, each one-shot at its first time.
  const long long firstLocal = LocalSeconds(month.first);
  const long long endLocal = LocalSeconds(LocalTimeAt(endUtc).local);
  const long long firstDay = firstLocal / 86'400;
  std::map<std::tuple<int, std::string, long long>, int> expected;
  for (const SlotTime& t : kTimes) {
    for (long long d = firstDay; d * 86'400 < endLocal; ++d) {
      const long long due = d * 86'400 + t.time.ms / 1000;
      if (due <= firstLocal || due >= endLocal) continue;
      expected[{t.slot, KindText(t.kind), d}] = 1;
      if (Slot(t.slot).oneShot) break;
    }
  }
  // The suspend (day 6, 21:10 to 00:10): slot 13's start and stop both fell in it.
  expected.erase({13, "start", firstDay + 6});
  expected.erase({13, "stop", firstDay + 7});
  // The clock set an hour back at 08:00 on day 11: 07:00 to 08:00 comes again.
  expected[{14, "start", firstDay + 11}] = 2;
  expected[{14, "stop", firstDay + 11}] = 2;
  std::vector<std::string> differences;
  auto differ = [&](const std::tuple<int, std::string, long long>& key) {
    const auto& [slot, kind, localDay] = key;
    const int want = expected.contains(key) ? expected.at(key) : 0;
    const int have = got.contains(key) ? got.at(key) : 0;
    if (want == have) return;
    const Date date = FromLocalSeconds(localDay * 86'400).date;
    differences.push_back("slot " + std::to_string(slot) + " " + kind + " on " + std::to_string(date.year) + "-" +
                          std::to_string(date.month) + "-" + std::to_string(date.day) + ": " + std::to_string(have) +
                          " launches, not " + std::to_string(want));
  };
  for (const auto& [key, count] : expected) differ(key);
  for (const auto& [key, count] : got) {
    if (!expected.contains(key)) differ(key);
  }
  EXPECT_EQ(differences, std::vector<std::string>{});
  EXPECT_EQ(got.size(), expected.size());

  // Every stop after its start.
  for (const auto& [slot, kinds] : kindsBySlot) {
    if (!IsRecordingSlot(slot)) continue;
    for (std::size_t i = 0; i < kinds.size(); ++i) {
      EXPECT_EQ(kinds[i], i % 2 == 0 ? "start" : "stop") << "slot " << slot << " launch " << i;
    }
  }
  // The one-shots disarmed themselves; the daily slots stay armed.
  for (int slot : {1, 2, 3, 4, 5, 6, 9, 10}) EXPECT_FALSE(window.schedule().Armed(slot)) << slot;
  for (int slot : {7, 8, 11, 12, 13, 14}) EXPECT_TRUE(window.schedule().Armed(slot)) << slot;
  EXPECT_LT(firings, 250'000);  // the strides kept the run short
}

INSTANTIATE_TEST_SUITE_P(Rome, ClockMonth,
                         ::testing::Values(Month{{{2026, 3, 15}, At(0, 10)}, 30},    // summer time begins
                                           Month{{{2026, 10, 10}, At(0, 10)}, 30}),  // and ends
                         [](const ::testing::TestParamInfo<Month>& info) {
                           return info.param.first.date.month == 3 ? std::string("Spring") : std::string("Autumn");
                         });

}  // namespace
}  // namespace planora
