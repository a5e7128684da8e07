#pragma once
// The once-a-second trigger engine.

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
// An exception thrown by any of them ends the tick there.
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
};

// The date-and-time text of `when` with every "/" turned into "-".
std::string RecordingStamp(const TimeFormat& format, const DateTime& when);
// The parameter text that starts a recording of `slot`. The recording stamp is
// read from the clock only when the slot has a recording name.
std::string StartParameters(const RecordingSlot& slot, Clock& clock, const TimeFormat& format);

// Compares the armed slots' times with the clock, in tick order, and hands the
// due effects to `sink`. The clock is read afresh for every comparison, and the
// schedule is read as it stands when each slot's turn comes.
void Tick(const Schedule& schedule, Clock& clock, const TimeFormat& format, EffectSink& sink);

}  // namespace planora
