#include "engine.h"

#include <algorithm>

namespace planora {

namespace {

// Triggering is by equal time texts, with the clock read for this one comparison.
bool IsDue(TimeOfDay slotTime, Clock& clock, const TimeFormat& format) {
  return TimeText(format, slotTime) == TimeText(format, clock.Now());
}

void TickRecording(int slot, const TRecordingSlot& recording, Clock& clock, const TimeFormat& format,
                   EffectSink& sink) {
  const std::string viewer(kViewerFile);
  if (IsDue(recording.start, clock, format)) {
    const std::string parameters = StartParameters(recording, clock, format);
    sink.Save();
    sink.Launch(viewer, parameters);
  }
  if (IsDue(recording.stop, clock, format)) {
    sink.Launch(viewer, std::string(kStopParameters));
    if (Slot(slot).oneShot) {
      sink.Disarm(slot);
      sink.Save();
    }
  }
}

void TickAction(int slot, const TActionSlot& action, Clock& clock, const TimeFormat& format, EffectSink& sink) {
  if (!IsDue(action.time, clock, format)) return;
  const SlotInfo& info = Slot(slot);
  if (info.kind == SlotKind::Shutdown) {
    sink.Launch(std::string(kShutdownFile), std::string(kShutdownParameters));
    return;
  }
  // The run-file text is the file, whole: never split into program and arguments.
  sink.Launch(action.file, std::string());
  if (info.oneShot) {
    sink.Disarm(slot);
    sink.Save();
  }
}

}  // namespace

std::string RecordingStamp(const TimeFormat& format, const DateTime& when) {
  std::string stamp = DateTimeText(format, when);
  std::replace(stamp.begin(), stamp.end(), '/', '-');
  return stamp;
}

std::string StartParameters(const TRecordingSlot& slot, Clock& clock, const TimeFormat& format) {
  std::string parameters = "/Minimize /CH:\"" + slot.channel + "\" /StartRecord";
  if (slot.name != kNoRecordingName) {
    parameters += ":\"" + slot.name + "__" + RecordingStamp(format, clock.NowDateTime()) + ".mpg\"";
  }
  return parameters;
}

void Tick(const TSchedule& schedule, Clock& clock, const TimeFormat& format, EffectSink& sink) {
  for (int slot : kTickOrder) {
    if (!schedule.Armed(slot)) continue;
    if (IsRecordingSlot(slot)) {
      TickRecording(slot, schedule.Recording(slot), clock, format, sink);
    } else {
      TickAction(slot, schedule.Action(slot), clock, format, sink);
    }
  }
}

}  // namespace planora
