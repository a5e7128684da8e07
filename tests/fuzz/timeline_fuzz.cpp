// The day timeline of any schedule at any time: every bar and marker within
// the 460 rows of the day (a bar may hang below it into the next day), the
// disarmed ones parked, and every caption built from its slot's values.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "schedule.h"
#include "timeline.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace planora;
  using namespace planora::fuzz;
  ByteReader reader(data, size);
  const TimeFormat& format = Formats()[reader.Byte() % Formats().size()];
  const TimeOfDay now = AnyTime(reader);
  Schedule schedule;
  for (const int slot : kRecordingSlots) {
    RecordingSlot& recording = schedule.Recording(slot);
    recording.armed = reader.Flag();
    recording.start = AnyTime(reader);
    recording.stop = AnyTime(reader);
    recording.name = reader.Text();
  }
  for (const int slot : kActionSlots) {
    ActionSlot& action = schedule.Action(slot);
    action.armed = reader.Flag();
    action.time = AnyTime(reader);
    if (Slot(slot).kind == SlotKind::RunFile) action.file = reader.Text();
  }

  const TimelineLayout layout = ComputeTimelineLayout(schedule, now, format);

  const int lastRow = TimelineRow(23, 59);
  PLANORA_FUZZ_CHECK(lastRow == kDayRows);
  for (std::size_t i = 0; i < layout.bars.size(); ++i) {
    const TimelineBar& bar = layout.bars[i];
    const RecordingSlot& recording = schedule.Recording(kRecordingSlots[i]);
    PLANORA_FUZZ_CHECK(bar.slot == kRecordingSlots[i]);
    if (recording.armed) {
      PLANORA_FUZZ_CHECK(bar.top == TimelineRow(recording.start.Hour(), recording.start.Minute()));
      PLANORA_FUZZ_CHECK(bar.top >= 0 && bar.top <= kDayRows);
      PLANORA_FUZZ_CHECK(bar.height >= 0 && bar.height <= kDayRows);
      PLANORA_FUZZ_CHECK(bar.top + bar.height <= 2 * kDayRows);
    } else {
      PLANORA_FUZZ_CHECK(bar.top == kParkedTop && bar.height == kParkedBarHeight);
    }
    const std::string open = bar.slot == 1 ? "[" : " [";
    PLANORA_FUZZ_CHECK(bar.caption == recording.name + open + TimeText(format, recording.start) + " - " +
                                          TimeText(format, recording.stop) + "]");
  }
  for (std::size_t i = 0; i < layout.markers.size(); ++i) {
    const TimelineMarker& marker = layout.markers[i];
    const ActionSlot& action = schedule.Action(kActionSlots[i]);
    PLANORA_FUZZ_CHECK(marker.slot == kActionSlots[i]);
    if (action.armed) {
      PLANORA_FUZZ_CHECK(marker.top == TimelineRow(action.time.Hour(), action.time.Minute()));
      PLANORA_FUZZ_CHECK(marker.top >= 0 && marker.top <= kDayRows);
    } else {
      PLANORA_FUZZ_CHECK(marker.top == kParkedTop);
    }
    const std::string label = Slot(marker.slot).kind == SlotKind::Shutdown ? std::string("spegni") : action.file;
    PLANORA_FUZZ_CHECK(marker.caption == label + " [" + TimeText(format, action.time) + "]");
  }
  PLANORA_FUZZ_CHECK(layout.now.slot == 0);
  PLANORA_FUZZ_CHECK(layout.now.top >= -6 && layout.now.top <= kDayRows - 6);
  PLANORA_FUZZ_CHECK(layout.now.caption == TimeText(format, now) + "---");
  return 0;
}
