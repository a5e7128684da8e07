#include "file_time.h"

#include <gtest/gtest.h>

namespace planora {
namespace {

struct MomentRow {
  long long utcSeconds;
  long long units;
  const char* what;
};

// Values that Windows itself gives (GetSystemTimeAsFileTime at these moments).
constexpr MomentRow kMoments[] = {
    {0, 116'444'736'000'000'000LL, "1970-01-01 00:00:00"},
    {946'684'800, 125'911'584'000'000'000LL, "2000-01-01 00:00:00"},
    {1'798'761'600, 134'432'352'000'000'000LL, "2027-01-01 00:00:00"},
    {-kFileTimeEpochSeconds, 0, "1601-01-01 00:00:00, where a FILETIME starts"},
};

TEST(FileTimeTest, SecondsAndUnitsMeetAtKnownMoments) {
  for (const MomentRow& row : kMoments) {
    EXPECT_EQ(FileTimeUnitsAt(row.utcSeconds), row.units) << row.what;
    EXPECT_EQ(UtcSecondsAtFileTime(static_cast<unsigned long long>(row.units)), row.utcSeconds) << row.what;
  }
}

TEST(FileTimeTest, PartsOfASecondAreDropped) {
  const long long second = FileTimeUnitsAt(1'798'761'600);
  EXPECT_EQ(UtcSecondsAtFileTime(static_cast<unsigned long long>(second + kFileTimeUnitsPerSecond - 1)), 1'798'761'600);
  EXPECT_EQ(UtcSecondsAtFileTime(static_cast<unsigned long long>(second - 1)), 1'798'761'599);
}

}  // namespace
}  // namespace planora
