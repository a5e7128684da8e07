// The pacer on the real time zones' rules: around every change of a zone's
// UTC offset in a year, read through the system's local-time function one
// second of real time after the other, each local second is served once and
// in order. The hour that summer time skips is served late; the hour that
// winter time repeats is served once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "civil_date.h"
#include "scoped_time_zone_posix.h"
#include "system_clock.h"
#include "tick_pacer.h"

namespace planora {
namespace {

struct Transition {
  long long utc;  // the first second under the new offset
  int before;
  int after;
};

// Every change of the offset between two UTC seconds, found a quarter of an
// hour at a time and then to the second.
std::vector<Transition> TransitionsBetween(long long from, long long to) {
  std::vector<Transition> found;
  int offset = LocalTimeAt(from).utcOffsetSeconds;
  for (long long at = from + 900; at <= to; at += 900) {
    const int now = LocalTimeAt(at).utcOffsetSeconds;
    if (now == offset) continue;
    long long low = at - 900;  // still the old offset
    long long high = at;       // already the new one
    while (high - low > 1) {
      const long long middle = low + (high - low) / 2;
      (LocalTimeAt(middle).utcOffsetSeconds == offset ? low : high) = middle;
    }
    found.push_back({high, offset, now});
    offset = now;
  }
  return found;
}

// Fires the pacer once a second of real time from `from` to `to`, 5 ms past
// each second, with steady counts that follow real time; the local seconds
// served, in order, and the reasons given.
struct Served {
  std::vector<long long> seconds;
  std::vector<LateReason> reasons;
};
Served Fire(long long from, long long to) {
  TickPacer pacer;
  Served served;
  for (long long utc = from; utc < to; ++utc) {
    const LocalMoment moment = LocalTimeAt(utc, 5);
    const long long steady = utc * 1000 + 5;
    const TickPlan plan = pacer.Plan({moment.local, moment.utcOffsetSeconds, steady, steady});
    for (const DateTime& late : plan.late) served.seconds.push_back(LocalSeconds(late));
    if (plan.serveNow) served.seconds.push_back(LocalSeconds(plan.reading.local));
    if (plan.reason != LateReason::None) served.reasons.push_back(plan.reason);
  }
  return served;
}

// 2026-01-01 00:00 UTC and 2027-01-01 00:00 UTC.
constexpr long long kYearStart = 1'767'225'600;
constexpr long long kYearEnd = 1'798'761'600;

TEST(TimeZoneTransitions, EachLocalSecondIsServedOnceAroundEveryChange) {
  const struct {
    const char* zone;
    std::vector<std::pair<int, int>> offsets;  // before and after each change of 2026
  } zones[] = {
      {"Europe/Rome", {{3600, 7200}, {7200, 3600}}},
      {"America/New_York", {{-18'000, -14'400}, {-14'400, -18'000}}},
      {"Australia/Lord_Howe", {{39'600, 37'800}, {37'800, 39'600}}},  // a half-hour shift
      {"Asia/Tokyo", {}},
  };
  for (const auto& zone : zones) {
    SCOPED_TRACE(zone.zone);
    const test::ScopedTimeZone in(zone.zone);
    const std::vector<Transition> transitions = TransitionsBetween(kYearStart, kYearEnd);
    std::vector<std::pair<int, int>> offsets;
    for (const Transition& t : transitions) offsets.emplace_back(t.before, t.after);
    EXPECT_EQ(offsets, zone.offsets);

    std::vector<long long> around;
    for (const Transition& t : transitions) around.push_back(t.utc);
    if (around.empty()) around.push_back(kYearStart + 180 * 86'400);  // a day like any other
    for (const long long change : around) {
      const long long from = change - 2 * 3600;
      const long long to = change + 2 * 3600;
      const Served served = Fire(from, to);
      const long long first = LocalSeconds(LocalTimeAt(from).local);
      const long long last = LocalSeconds(LocalTimeAt(to - 1).local);
      std::vector<long long> expected;
      for (long long second = first; second <= last; ++second) expected.push_back(second);
      EXPECT_EQ(served.seconds, expected) << "change at " << change;
      const int shift = LocalTimeAt(to).utcOffsetSeconds - LocalTimeAt(from).utcOffsetSeconds;
      EXPECT_EQ(served.reasons,
                shift > 0 ? std::vector<LateReason>{LateReason::DaylightSaving} : std::vector<LateReason>{});
    }
  }
}

TEST(TimeZoneTransitions, TheSystemClockReadsTheZonesOffset) {
  const test::ScopedTimeZone in("Europe/Rome");
  const LocalMoment winter = LocalTimeAt(1'767'225'600);  // 2026-01-01 00:00 UTC
  EXPECT_EQ(winter.utcOffsetSeconds, 3600);
  EXPECT_EQ(winter.local, (DateTime{{2026, 1, 1}, TimeOfDay::FromHms(1, 0, 0)}));
  const LocalMoment summer = LocalTimeAt(1'782'864'000, 250);  // 2026-07-01 00:00 UTC
  EXPECT_EQ(summer.utcOffsetSeconds, 7200);
  EXPECT_EQ(summer.local, (DateTime{{2026, 7, 1}, TimeOfDay::FromHms(2, 0, 0, 250)}));

  SystemClock clock;
  const ClockReading first = clock.Read();
  const ClockReading second = clock.Read();
  EXPECT_TRUE(first.utcOffsetSeconds == 3600 || first.utcOffsetSeconds == 7200);
  EXPECT_GE(second.awakeMs, first.awakeMs);
  EXPECT_GE(second.sinceBootMs, first.sinceBootMs);
  EXPECT_GE(first.sinceBootMs, first.awakeMs);
}

}  // namespace
}  // namespace planora
