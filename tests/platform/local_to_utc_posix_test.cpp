// Local time to UTC under real time-zone rules (TZ), around the changes of
// daylight-saving time, and the wake time of a start across such a change.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "next_start.h"
#include "scoped_time_zone_posix.h"
#include "system_clock.h"

namespace planora {
namespace {

struct Case {
  std::string what;
  DateTime local;
  long long utc;
};

TEST(UtcSecondsOf, AroundTheChangesOfDaylightSavingTimeInRome) {
  const test::ScopedTimeZone rome("Europe/Rome");
  // 2026-03-29 01:00 UTC: 02:00 CET becomes 03:00 CEST.
  // 2026-10-25 01:00 UTC: 03:00 CEST becomes 02:00 CET.
  const long long spring = 1'774'746'000;
  const long long autumn = 1'792'890'000;
  const std::vector<Case> cases = {
      {"winter", {{2026, 1, 15}, TimeOfDay::FromHms(21, 30, 0)}, 1'768'509'000},
      {"summer", {{2026, 7, 15}, TimeOfDay::FromHms(21, 30, 0)}, 1'784'143'800},
      {"the last second before the skip", {{2026, 3, 29}, TimeOfDay::FromHms(1, 59, 59)}, spring - 1},
      {"skipped: the second of the jump", {{2026, 3, 29}, TimeOfDay::FromHms(2, 30, 0)}, spring},
      {"the first second after the skip", {{2026, 3, 29}, TimeOfDay::FromHms(3, 0, 0)}, spring},
      {"repeated: the first pass", {{2026, 10, 25}, TimeOfDay::FromHms(2, 30, 0)}, autumn - 1800},
      {"after the repeated hour", {{2026, 10, 25}, TimeOfDay::FromHms(3, 0, 0)}, autumn + 3600},
      {"milliseconds are cut", {{2026, 1, 15}, TimeOfDay::FromHms(21, 30, 0, 999)}, 1'768'509'000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(UtcSecondsOf(c.local), c.utc);
  }
}

// The evening before summer time begins, tomorrow's 21:30 lies an hour
// closer in real time than today's clock suggests: 23 hours, not 24.
TEST(UtcSecondsOf, TheNextStartAcrossTheBeginningOfSummerTime) {
  const test::ScopedTimeZone rome("Europe/Rome");
  Schedule schedule;
  schedule.Recording(11) = {true, "auto", TimeOfDay::FromHms(21, 30, 0), TimeOfDay::FromHms(22, 0, 0), "RAI1"};
  const DateTime now{{2026, 3, 28}, TimeOfDay::FromHms(22, 0, 0)};
  const std::optional<NextStart> next = NextRecordingStart(schedule, now);
  ASSERT_TRUE(next);
  EXPECT_EQ(next->when, (DateTime{{2026, 3, 29}, TimeOfDay::FromHms(21, 30, 0)}));
  EXPECT_EQ(UtcSecondsOf(next->when) - UtcSecondsOf(now), 23 * 3600 - 30 * 60);
}

}  // namespace
}  // namespace planora
