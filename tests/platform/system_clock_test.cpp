#include "system_clock.h"

#include <gtest/gtest.h>

#include <string>

namespace planora {
namespace {

TEST(SystemClock, ReadsATimeOfDayAndADateInRange) {
  SystemClock clock;
  const TimeOfDay now = clock.Now();
  EXPECT_GE(now.ms, 0);
  EXPECT_LT(now.ms, 86'400'000);

  const DateTime when = clock.NowDateTime();
  EXPECT_GE(when.date.year, 2024);
  EXPECT_GE(when.date.month, 1);
  EXPECT_LE(when.date.month, 12);
  EXPECT_GE(when.date.day, 1);
  EXPECT_LE(when.date.day, 31);
  EXPECT_GE(when.time.ms, 0);
  EXPECT_LT(when.time.ms, 86'400'000);
}

TEST(SystemClock, ReadsLocalTimeWithItsOffsetAndTwoSteadyCounts) {
  SystemClock clock;
  const ClockReading first = clock.Read();
  const ClockReading second = clock.Read();
  EXPECT_GE(first.local.date.year, 2024);
  EXPECT_GE(first.utcOffsetSeconds, -14 * 3600);
  EXPECT_LE(first.utcOffsetSeconds, 14 * 3600);
  EXPECT_EQ(first.utcOffsetSeconds % 900, 0);  // zones differ from UTC by quarter hours
  EXPECT_GE(second.awakeMs, first.awakeMs);
  EXPECT_GE(second.sinceBootMs, first.sinceBootMs);
  EXPECT_GE(first.sinceBootMs + 1000, first.awakeMs);  // time asleep only ever adds
  // The local time of a reading is the one NowDateTime() shows, within a minute.
  const DateTime now = clock.NowDateTime();
  const long long apart = (now.time.ms - second.local.time.ms + 86'400'000) % 86'400'000;
  EXPECT_LT(apart, 60'000);
}

// Local time back to UTC, through the system's own conversion, gives the
// moment it came from: a year of moments a little over a day apart, at every
// time of day, in the zone the program runs in.
TEST(SystemClock, ConvertsLocalTimeBackToTheUtcSecondItCameFrom) {
  const long long from = 1'767'225'600;  // 2026-01-01 00:00:00 UTC
  for (long long utc = from; utc < from + 366LL * 86'400; utc += 86'400 + 3'607) {
    SCOPED_TRACE(std::to_string(utc));
    const LocalMoment local = LocalTimeAt(utc, 250);
    // Where local time repeats an hour, the first pass is the answer.
    const long long back = UtcSecondsOf(local.local);
    EXPECT_TRUE(back == utc || LocalTimeAt(back).local.time.WholeSecond() == local.local.time.WholeSecond());
    EXPECT_LE(back, utc);
  }
}

}  // namespace
}  // namespace planora
