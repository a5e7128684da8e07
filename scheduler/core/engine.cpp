#include "engine.h"

#include <algorithm>
#include <utility>

namespace planora {

namespace {

// Triggering is by equal time texts, with the clock read for this one
// comparison. Texts are remembered by their whole second: the clock is still
// read every time, but a tick builds each distinct text once.
class DueCheck {
 public:
  DueCheck(Clock& clock, const TimeFormat& format) : clock_(clock), format_(format) {}
  bool operator()(TimeOfDay slotTime) { return Text(slot_, slotTime) == Text(now_, clock_.Now()); }
  Clock& clock() { return clock_; }
  const TimeFormat& format() const { return format_; }

 private:
  struct Remembered {
    int second = -1;
    std::string text;
  };
  const std::string& Text(Remembered& remembered, TimeOfDay time) {
    const int second = time.ms / 1000;
    if (remembered.second != second) {
      remembered.second = second;
      remembered.text = TimeText(format_, time);
    }
    return remembered.text;
  }

  Clock& clock_;
  const TimeFormat& format_;
  Remembered slot_;
  Remembered now_;
};

void TickRecording(int slot, const RecordingSlot& recording, DueCheck& isDue, EffectSink& sink) {
  const std::string viewer(kViewerFile);
  if (isDue(recording.start)) {
    const std::string parameters = StartParameters(recording, isDue.clock(), isDue.format());
    sink.Save();
    sink.Announce(slot, LaunchKind::Start);
    sink.Launch(viewer, parameters);
  }
  if (isDue(recording.stop)) {
    sink.Announce(slot, LaunchKind::Stop);
    sink.Launch(viewer, std::string(kStopParameters));
    if (Slot(slot).oneShot) {
      sink.Disarm(slot);
      sink.Save();
    }
  }
}

void TickAction(int slot, const ActionSlot& action, DueCheck& isDue, EffectSink& sink) {
  if (!isDue(action.time)) return;
  const SlotInfo& info = Slot(slot);
  if (info.kind == SlotKind::Shutdown) {
    sink.Announce(slot, LaunchKind::Shutdown);
    sink.Launch(std::string(kShutdownFile), std::string(kShutdownParameters));
    return;
  }
  // The run-file text is the file, whole: never split into program and arguments.
  sink.Announce(slot, LaunchKind::RunFile);
  sink.Launch(action.file, std::string());
  if (info.oneShot) {
    sink.Disarm(slot);
    sink.Save();
  }
}

}  // namespace

void SavesNeverCostALaunch::Save() {
  try {
    sink_.Save();
    lastSaveFailed_ = false;
  } catch (const std::exception& error) {
    if (!firstFailure_) firstFailure_ = std::current_exception();
    pending_ = error.what();
    lastSaveFailed_ = true;
  }
}

void SavesNeverCostALaunch::Announce(int slot, LaunchKind kind) {
  if (lastSaveFailed_ && kind == LaunchKind::Start) sink_.NotSaved(pending_);
  lastSaveFailed_ = false;
  sink_.Announce(slot, kind);
}

void SavesNeverCostALaunch::Finish() {
  if (firstFailure_) std::rethrow_exception(std::exchange(firstFailure_, nullptr));
}

std::string RecordingStamp(const TimeFormat& format, const DateTime& when) {
  std::string stamp = DateTimeText(format, when);
  std::replace(stamp.begin(), stamp.end(), '/', '-');
  return stamp;
}

std::string StartParameters(const RecordingSlot& slot, Clock& clock, const TimeFormat& format) {
  std::string parameters = "/Minimize /CH:\"" + slot.channel + "\" /StartRecord";
  if (slot.name != kNoRecordingName) {
    parameters += ":\"" + slot.name + "__" + RecordingStamp(format, clock.NowDateTime()) + ".mpg\"";
  }
  return parameters;
}

void Tick(const Schedule& schedule, Clock& clock, const TimeFormat& format, EffectSink& effects) {
  SavesNeverCostALaunch sink(effects);
  DueCheck isDue(clock, format);
  for (int slot : kTickOrder) {
    if (!schedule.Armed(slot)) continue;
    if (IsRecordingSlot(slot)) {
      TickRecording(slot, schedule.Recording(slot), isDue, sink);
    } else {
      TickAction(slot, schedule.Action(slot), isDue, sink);
    }
  }
  sink.Finish();
}

}  // namespace planora
