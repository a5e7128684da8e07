// The pace of remote devices' history lines, at its bound: more devices in
// an hour than it counts at once.
#include "remote_change_tally.h"

#include <gtest/gtest.h>

#include "times.h"

namespace planora {
namespace {

using test::At;

ClockReading Reading(TimeOfDay time) { return {{{2026, 12, 14}, time}, 3600, 0, 0}; }

TEST(RemoteChangeTally, PastItsBoundTheEarliestHourIsSummedUpAtOnceAndNothingIsLost) {
  RemoteChangeTally tally;
  for (int i = 0; i < kRemoteLinesPerHour; ++i) EXPECT_TRUE(tally.Admit(1, "busy", 3, Reading(At(21, 0))));
  EXPECT_FALSE(tally.Admit(1, "busy", 4, Reading(At(21, 0, 1))));
  for (int device = 2; device <= static_cast<int>(kRemoteDevicesTallied); ++device) {
    EXPECT_TRUE(tally.Admit(device, "phone", 3, Reading(At(21, 1))));
  }
  EXPECT_TRUE(tally.TakeDueLines(Reading(At(21, 2))).empty()) << "all still counted";
  // One device more: the earliest hour, device 1's, makes room.
  EXPECT_TRUE(tally.Admit(99, "new", 3, Reading(At(21, 3))));
  EXPECT_EQ(tally.TakeDueLines(Reading(At(21, 3))),
            std::vector<std::string>{"2026-12-14 21:03:00 +0100 slot 4 set 1 more time from phone 1 \"busy\" in the "
                                     "hour from 2026-12-14 21:00:00 +0100"});
  // Device 1 starts a new hour, written one by one; the others owe nothing.
  EXPECT_TRUE(tally.Admit(1, "busy", 3, Reading(At(21, 4))));
  EXPECT_TRUE(tally.TakeDueLines(Reading(At(23, 0))).empty());
}

}  // namespace
}  // namespace planora
