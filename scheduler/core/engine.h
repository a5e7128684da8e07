#pragma once
// The once-a-second trigger engine.

#include <exception>
#include <string>
#include <string_view>

#include "clock.h"
#include "history.h"
#include "schedule.h"
#include "time_format.h"

namespace planora {

inline constexpr std::string_view kViewerFile = "../Vidmora.exe";
inline constexpr std::string_view kStopParameters = "/StopRecord /Exit";
inline constexpr std::string_view kNoRecordingName = "auto";
inline constexpr std::string_view kShutdownFile = "spegni";
inline constexpr std::string_view kShutdownParameters = "20 s";

// Receives the effects of a tick, each carried out before the engine goes on.
// An exception thrown by a launch or a disarm ends the tick there; a failed
// save does not (see SavesNeverCostALaunch).
class EffectSink {
 public:
  virtual ~EffectSink() = default;
  virtual void Launch(const std::string& file, const std::string& parameters) = 0;
  virtual void Save() = 0;
  virtual void Disarm(int slot) = 0;
  // Says which slot the next Launch is for, and why; not an effect of its own.
  virtual void Announce(int slot, LaunchKind kind) {
    (void)slot;
    (void)kind;
  }
  // Says that the save before the recording start announced next failed
  // with `message`; the start is launched all the same.
  virtual void NotSaved(const std::string& message) { (void)message; }
  // Says that a large gap's catch-up left out the start of recording `slot`
  // (its start and then its stop fell in the gap); `item` names it as the
  // catch-up's account does, e.g. "slot 3 start and stop (disarmed)".
  virtual void StartLeftOut(int slot, const std::string& item) {
    (void)slot;
    (void)item;
  }
};

// Stands between the engine and a sink so that a storage problem (a store
// another program holds, a full disk, a read-only memo.txt) never costs a
// launch: the save records the schedule, the launch is what the user asked
// for. A failed save is kept and the tick goes on; a recording start that
// follows it is told NotSaved; Finish() throws the first failure once the
// tick's launches are done, for the error box.
class SavesNeverCostALaunch final : public EffectSink {
 public:
  explicit SavesNeverCostALaunch(EffectSink& sink) : sink_(sink) {}
  void Launch(const std::string& file, const std::string& parameters) override { sink_.Launch(file, parameters); }
  void Save() override;
  void Disarm(int slot) override { sink_.Disarm(slot); }
  void Announce(int slot, LaunchKind kind) override;
  void StartLeftOut(int slot, const std::string& item) override { sink_.StartLeftOut(slot, item); }
  // Throws the first save failure of the tick, if there was one.
  void Finish();

 private:
  EffectSink& sink_;
  std::exception_ptr firstFailure_;
  std::string pending_;  // the failure of the last save, while no launch has followed it
  bool lastSaveFailed_ = false;
};

// The date-and-time text of `when` with every "/" turned into "-".
std::string RecordingStamp(const TimeFormat& format, const DateTime& when);
// The parameter text that starts a recording of `slot`. The recording stamp is
// read from the clock only when the slot has a recording name.
std::string StartParameters(const RecordingSlot& slot, Clock& clock, const TimeFormat& format);

// Compares the armed slots' times with the clock, in tick order, and hands the
// due effects to `sink`; a failed save is thrown after the tick's last launch. The clock is read afresh for every
// comparison, and the schedule is read as it stands when each slot's turn comes.
void Tick(const Schedule& schedule, Clock& clock, const TimeFormat& format, EffectSink& sink);

}  // namespace planora
