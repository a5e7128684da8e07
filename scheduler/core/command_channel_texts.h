#pragma once
// What a caller of the running copy is told, and how long it waits: one
// definition for the command line's clients on both systems, the Windows
// pipe below them and planora-remote above them, so that a script or the
// phone page reading the words meets the same ones whichever side said them.

#include <chrono>
#include <string_view>

namespace planora {

// The answer of a caller whose running copy does not answer in time.
inline constexpr std::string_view kNotAnswering = "planora does not answer";
// How long a caller waits for the running copy's answer.
inline constexpr std::chrono::seconds kAnswerPatience{5};
// The refusal of a --set with no copy running where the caller may not
// change the store itself (planora-remote: a change from the network goes
// through the running window or nowhere).
inline constexpr std::string_view kNotRunningNoSet = "planora is not running: nothing is set";

}  // namespace planora
