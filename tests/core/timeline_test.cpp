#include "timeline.h"

#include <gtest/gtest.h>

#include <cmath>

#include "times.h"

namespace planora {
namespace {

using test::At;

TEST(TimelineRow, MatchesTheRowTable) {
  const struct {
    int hour, minute, row;
  } cases[] = {
      {0, 0, 0},    {0, 1, 0},     {0, 2, 1},     {0, 36, 11},   {0, 37, 12},   {6, 0, 115},
      {10, 0, 192}, {10, 2, 192},  {10, 3, 193},  {12, 0, 230},  {18, 0, 345},  {21, 30, 412},
      {22, 0, 422}, {23, 24, 448}, {23, 25, 449}, {23, 58, 459}, {23, 59, 460},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TimelineRow(c.hour, c.minute), c.row) << c.hour << ":" << c.minute;
  }
}

TEST(TimelineRow, RoundsToNearestWithExactHalvesGoingDown) {
  for (int minutes = 0; minutes < 1440; ++minutes) {
    const bool half = minutes * 23 % 72 == 36;  // the exact quotient ends in one half
    const int nearest = static_cast<int>(std::floor(minutes * 23.0 / 72.0 + 0.5));
    EXPECT_EQ(TimelineRow(minutes / 60, minutes % 60), half ? nearest - 1 : nearest) << minutes;
  }
}

class TimelineLayoutTest : public ::testing::Test {
 protected:
  void ArmRecording(int slot, TimeOfDay start, TimeOfDay stop, std::string name = "auto") {
    schedule.Recording(slot) = {true, std::move(name), start, stop, ""};
  }
  const TimelineBar& Bar(int slot) const {
    for (const auto& bar : layout.bars)
      if (bar.slot == slot) return bar;
    throw std::out_of_range("bar");
  }
  const TimelineMarker& Marker(int slot) const { return layout.markers[static_cast<std::size_t>(slot - 7)]; }
  void Lay(TimeOfDay now = At(12, 0)) { layout = ComputeTimelineLayout(schedule, now, format); }

  Schedule schedule;
  TimeFormat format;
  TimelineLayout layout;
};

TEST_F(TimelineLayoutTest, NothingArmedParksEverythingButStillCaptionsIt) {
  Lay(At(0, 0, 30));
  for (std::size_t i = 0; i < layout.bars.size(); ++i) {
    EXPECT_EQ(layout.bars[i].slot, kRecordingSlots[i]);
    EXPECT_EQ(layout.bars[i].top, -10);
    EXPECT_EQ(layout.bars[i].height, 1);
  }
  for (const auto& marker : layout.markers) EXPECT_EQ(marker.top, -10);
  EXPECT_EQ(Bar(1).caption, "auto[00:00:00 - 00:00:00]");
  EXPECT_EQ(Bar(2).caption, "auto [00:00:00 - 00:00:00]");
  EXPECT_EQ(Bar(14).caption, "auto [00:00:00 - 00:00:00]");
  EXPECT_EQ(Marker(7).caption, "spegni [00:00:00]");
  EXPECT_EQ(Marker(8).caption, "click.aut [00:00:00]");
  EXPECT_EQ(Marker(9).caption, "runpva [00:00:00]");
  EXPECT_EQ(Marker(10).caption, "rasdialdisco.bat [00:00:00]");
  EXPECT_EQ(layout.now.caption, "00:00:30---");
  EXPECT_EQ(layout.now.top, -6);
}

TEST_F(TimelineLayoutTest, BarsRunFromStartRowToStopRowAndHangPastMidnight) {
  const struct {
    TimeOfDay start, stop;
    int top, height;
  } cases[] = {
      {At(9, 0), At(9, 0), 172, 0},      // start equal to stop
      {At(10, 1), At(10, 0), 192, 0},    // stop earlier on the same row: no wrap
      {At(10, 3), At(10, 2), 193, 459},  // stop a row above: ends tomorrow
      {At(22, 0), At(2, 0), 422, 76},    // hangs 38 rows below the day
      {At(0, 0), At(23, 59), 0, 460},    // the whole day
      {At(23, 59), At(0, 0), 460, 0},
      {At(23, 59), At(23, 58), 460, 459},       // lowest reach: row 918
      {At(21, 30, 59), At(23, 0, 0), 412, 29},  // seconds dropped
  };
  for (const auto& c : cases) {
    ArmRecording(13, c.start, c.stop);
    Lay();
    EXPECT_EQ(Bar(13).top, c.top);
    EXPECT_EQ(Bar(13).height, c.height);
  }
}

TEST_F(TimelineLayoutTest, CaptionsAndMarkers) {
  ArmRecording(1, At(21, 30), At(23, 0));
  ArmRecording(2, At(21, 30), At(23, 0));
  ArmRecording(3, At(21, 30), At(23, 0), "");
  schedule.Recording(4).name = "";
  schedule.Action(7) = {true, At(1, 0), ""};
  schedule.Action(8) = {true, At(3, 0), "batch_1.bat"};
  schedule.Action(10) = {true, At(23, 59), ""};
  Lay(At(21, 30, 5));

  EXPECT_EQ(Bar(1).caption, "auto[21:30:00 - 23:00:00]");
  EXPECT_EQ(Bar(2).caption, "auto [21:30:00 - 23:00:00]");
  EXPECT_EQ(Bar(3).caption, " [21:30:00 - 23:00:00]");
  EXPECT_EQ(Bar(4).caption, " [00:00:00 - 00:00:00]");
  EXPECT_EQ(Bar(4).top, -10);  // unarmed: new caption, still parked
  EXPECT_EQ(Marker(7).caption, "spegni [01:00:00]");
  EXPECT_EQ(Marker(7).top, 19);
  EXPECT_EQ(Marker(8).caption, "batch_1.bat [03:00:00]");
  EXPECT_EQ(Marker(8).top, 57);  // 03:00 is one of the exact halves
  EXPECT_EQ(Marker(9).top, -10);
  EXPECT_EQ(Marker(10).caption, " [23:59:00]");
  EXPECT_EQ(Marker(10).top, 460);
  EXPECT_EQ(layout.now.caption, "21:30:05---");
  EXPECT_EQ(layout.now.top, 406);
}

TEST_F(TimelineLayoutTest, DisarmingParksTheBarAgain) {
  ArmRecording(11, At(20, 0), At(21, 0));
  Lay();
  EXPECT_EQ(Bar(11).top, 383);
  schedule.SetArmed(11, false);
  Lay();
  EXPECT_EQ(Bar(11).top, -10);
  EXPECT_EQ(Bar(11).height, 1);
}

}  // namespace
}  // namespace planora
