#include "system_clock.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace planora
