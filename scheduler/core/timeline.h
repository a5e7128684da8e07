#pragma once
// The day timeline: 460 rows for 24 hours beside the schedule.

#include <array>
#include <string>

#include "schedule.h"
#include "time_format.h"

namespace planora {

constexpr int kDayRows = 460;
constexpr int kParkedTop = -10;
constexpr int kParkedBarHeight = 1;

// The row of a time of day: (23 * minutes + 35) div 72.
constexpr int TimelineRow(int hour, int minute) { return (23 * (60 * hour + minute) + 35) / 72; }

struct TimelineBar {
  int slot = 0;
  std::string caption;
  int top = kParkedTop;
  int height = kParkedBarHeight;
};

struct TimelineMarker {
  int slot = 0;  // 0 for the current-time marker
  std::string caption;
  int top = kParkedTop;
};

struct TimelineLayout {
  std::array<TimelineBar, 10> bars;       // slots 1-6, 11-14
  std::array<TimelineMarker, 4> markers;  // slots 7-10
  TimelineMarker now;                     // the current-time marker lc
};

TimelineLayout ComputeTimelineLayout(const Schedule& schedule, TimeOfDay now, const TimeFormat& format);

}  // namespace planora
