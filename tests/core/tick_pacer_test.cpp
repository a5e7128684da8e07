#include "tick_pacer.h"

#include <gtest/gtest.h>

#include "times.h"

namespace planora {
namespace {

using test::At;

TEST(TickPacer, ServesEverySecondOnce) {
  TickPacer pacer;
  const Date day{2026, 12, 14};
  EXPECT_TRUE(pacer.ShouldTick({day, At(10, 0, 0, 700)}));   // first firing
  EXPECT_FALSE(pacer.ShouldTick({day, At(10, 0, 0, 999)}));  // early: same second
  EXPECT_TRUE(pacer.ShouldTick({day, At(10, 0, 1, 5)}));
  EXPECT_TRUE(pacer.ShouldTick({day, At(10, 0, 3, 5)}));             // a busy loop lost 10:00:02
  EXPECT_TRUE(pacer.ShouldTick({{2026, 12, 15}, At(10, 0, 3, 5)}));  // same time, next day
  EXPECT_TRUE(pacer.ShouldTick({{2026, 12, 31}, At(23, 59, 59, 5)}));
  EXPECT_TRUE(pacer.ShouldTick({{2027, 1, 1}, At(0, 0, 0, 5)}));  // across the year
  // Time synchronisation steps the clock back: served seconds are not served again.
  EXPECT_FALSE(pacer.ShouldTick({{2026, 12, 31}, At(23, 59, 59, 400)}));
  EXPECT_FALSE(pacer.ShouldTick({{2027, 1, 1}, At(0, 0, 0, 5)}));
  EXPECT_TRUE(pacer.ShouldTick({{2027, 1, 1}, At(0, 0, 1, 5)}));
  // The clock set back by an hour by hand: the scheduler goes on from there.
  EXPECT_TRUE(pacer.ShouldTick({{2026, 12, 31}, At(23, 0, 1, 5)}));
  EXPECT_TRUE(pacer.ShouldTick({{2026, 12, 31}, At(23, 0, 2, 5)}));
  EXPECT_EQ(TickPacer::DelayMs(At(10, 0, 0, 999)), 1 + TickPacer::kOffsetMs);
  EXPECT_EQ(TickPacer::DelayMs(At(10, 0, 0, 5)), 995 + TickPacer::kOffsetMs);
}

}  // namespace
}  // namespace planora
