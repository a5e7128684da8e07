#include "timeline.h"

namespace planora {

namespace {

int RowOf(TimeOfDay time) { return TimelineRow(time.Hour(), time.Minute()); }

std::string BarCaption(int slot, const RecordingSlot& recording, const TimeFormat& format) {
  // Slot 1's bar has always been captioned without the blank before the bracket.
  const char* open = slot == 1 ? "[" : " [";
  return recording.name + open + TimeText(format, recording.start) + " - " + TimeText(format, recording.stop) + "]";
}

std::string MarkerCaption(int slot, const ActionSlot& action, const TimeFormat& format) {
  const std::string label = Slot(slot).kind == SlotKind::Shutdown ? std::string("spegni") : action.file;
  return label + " [" + TimeText(format, action.time) + "]";
}

}  // namespace

TimelineLayout ComputeTimelineLayout(const Schedule& schedule, TimeOfDay now, const TimeFormat& format) {
  TimelineLayout layout;

  for (std::size_t i = 0; i < kRecordingSlots.size(); ++i) {
    const int slot = kRecordingSlots[i];
    const RecordingSlot& recording = schedule.Recording(slot);
    TimelineBar& bar = layout.bars[i];
    bar.slot = slot;
    bar.caption = BarCaption(slot, recording, format);
    if (!recording.armed) continue;
    bar.top = RowOf(recording.start);
    int stopRow = RowOf(recording.stop);
    // A stop above the start ends on the next day: the bar hangs below the day.
    if (stopRow < bar.top) stopRow += kDayRows;
    bar.height = stopRow - bar.top;
  }

  for (std::size_t i = 0; i < kActionSlots.size(); ++i) {
    const int slot = kActionSlots[i];
    const ActionSlot& action = schedule.Action(slot);
    TimelineMarker& marker = layout.markers[i];
    marker.slot = slot;
    marker.caption = MarkerCaption(slot, action, format);
    if (action.armed) marker.top = RowOf(action.time);
  }

  layout.now.caption = TimeText(format, now) + "---";
  layout.now.top = RowOf(now) - 6;
  return layout;
}

}  // namespace planora
