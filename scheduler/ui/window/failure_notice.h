#pragma once
// The desktop notification that tells the user at once of a recording that
// failed, in Italian, with the same reason as the history: a history nobody
// reads tells nobody that tonight's film was not recorded.
//
// The summary is the program's name, the body the sentence, so that a
// notification reads «planora: la registrazione "film" (slot 3, Rai 1,
// 21:00) non è partita: <reason>» wherever a desktop shows the two as a
// heading and its text.

#include <string>
#include <string_view>

#include "schedule.h"

namespace planora {

// What went wrong with a recording.
enum class FailureEvent {
  StartFailed,   // the launch of its start failed
  StopFailed,    // the launch of its stop failed: the recording would never end
  StartLeftOut,  // its start fell in a large gap, and the catch-up left it out
  ViewerMissing  // armed after the load, with the viewer missing: it will fail
};

struct Notice {
  std::string summary;
  std::string body;
  friend bool operator==(const Notice&, const Notice&) = default;
};

inline constexpr std::string_view kNoticeSummary = "planora";

// The notice for `event` of the recording in `slot` as the schedule holds it
// (its name, channel and start time, HH:MM), ending in `reason` after a colon
// (no colon where the reason is empty). The texts are UTF-8.
Notice FailureNotice(FailureEvent event, int slot, const RecordingSlot& recording, std::string_view reason);

}  // namespace planora
