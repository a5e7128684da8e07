#pragma once
// What the command line's client answers (schedule_commands.h carried to
// the running copy, or answered from the store), on both systems, for
// planora and for planora-remote, which relays its requests the same way.

#include <string_view>

#include "schedule_commands.h"

namespace planora {

struct CommandLineOptions {
  // Whether a --set may change the store when no copy runs. planora-remote
  // never does: a change from the network goes through the running window
  // or nowhere.
  bool setsWithoutCopy = true;
};

struct CommandLineAnswer {
  CommandAnswer answer;
  bool fromRunningCopy = false;  // answered by the copy that runs, not from the store
};

// The refusal of a --set with no copy running, where CommandLineOptions
// forbid it.
inline constexpr std::string_view kNotRunningNoSet = "planora is not running: nothing is set";

}  // namespace planora
