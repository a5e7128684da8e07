#include "write_pace.h"

#include <gtest/gtest.h>

#include "remote_fakes.h"

namespace planora::remote {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

class WritePaceTest : public ::testing::Test {
 protected:
  test::FakeWallClock clock;
  WritePace pace{clock};
};

TEST_F(WritePaceTest, FiveInAnySecondAndTheWaitForTheSixth) {
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(pace.Write(7), milliseconds(0)) << i;
    clock.Advance(milliseconds(100));
  }
  // The first of the five leaves its second 500 ms from now.
  EXPECT_EQ(pace.Write(7), milliseconds(500));
  clock.Advance(milliseconds(499));
  EXPECT_EQ(pace.Write(7), milliseconds(1)) << "a refused write is not counted";
  clock.Advance(milliseconds(1));
  EXPECT_EQ(pace.Write(7), milliseconds(0));
  EXPECT_EQ(pace.Write(8), milliseconds(0)) << "each session has its own pace";
  EXPECT_EQ(pace.Write(0), milliseconds(0));
}

TEST_F(WritePaceTest, AHundredAndTwentyInAnyMinute) {
  const auto start = clock.Now();
  for (int i = 0; i < 120; ++i) {
    ASSERT_EQ(pace.Write(7), milliseconds(0)) << i;
    clock.Advance(milliseconds(200));  // five a second, as fast as allowed
  }
  EXPECT_EQ(pace.Write(7), start + seconds(60) - clock.Now());
  clock.Advance(start + seconds(60) - clock.Now());
  EXPECT_EQ(pace.Write(7), milliseconds(0));
  EXPECT_GT(pace.Write(7), milliseconds(0)) << "the second write of the minute's end waits for the next to leave";
}

}  // namespace
}  // namespace planora::remote
