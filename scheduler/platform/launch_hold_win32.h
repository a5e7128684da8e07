#pragma once
// A hold on one file's launches, for tests of a launch that waits for a
// person (the shell's "Open with" dialog, its error box, a consent prompt),
// which Wine's shell never shows. When the environment variable
// PLANORA_HOLD_LAUNCH is "<file>|<event name>", a launch of exactly that
// file first waits until the named event is set; otherwise nothing waits.

#include <string>

namespace planora {

inline constexpr const char* kLaunchHoldVariable = "PLANORA_HOLD_LAUNCH";

// Waits while the launch of `file` is held.
void WaitWhileLaunchHeld(const std::string& file);

}  // namespace planora
