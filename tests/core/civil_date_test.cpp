#include "civil_date.h"

#include <gtest/gtest.h>

#include "times.h"

namespace planora {
namespace {

using test::At;

TEST(LocalSeconds, CountsTheLocalCalendarBothWays) {
  const DateTime cases[] = {
      {{1970, 1, 1}, At(0, 0, 0)},   {{1969, 12, 31}, At(23, 59, 59)}, {{2024, 2, 29}, At(12, 0, 1)},
      {{2026, 3, 29}, At(2, 30, 0)}, {{2026, 12, 31}, At(23, 59, 59)}, {{2027, 1, 1}, At(0, 0, 0)},
  };
  for (const DateTime& when : cases) {
    EXPECT_EQ(FromLocalSeconds(LocalSeconds(when)), when) << when.date.year << "-" << when.time.ms;
  }
  EXPECT_EQ(LocalSeconds({{1970, 1, 2}, At(0, 0, 1, 999)}), 86'401);
  EXPECT_EQ(LocalMilliseconds({{1970, 1, 2}, At(0, 0, 1, 999)}), 86'401'999);
}

}  // namespace
}  // namespace planora
