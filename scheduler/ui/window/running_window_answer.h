#pragma once
// The command line's answers in the running copy, on the window's thread:
// --list and --set against the window (the rest of the command line lives
// in scheduler/commands/, below the window).

#include <string>
#include <vector>

#include "command_wire.h"
#include "scheduler_window.h"

namespace planora {

// --list / --set against the window. --set applies its fields as typed
// edits, all of them or (one bad) none, and saves as "Salva" does; it
// answers with the slot's --list line.
CommandAnswer AnswerInRunningWindow(SchedulerWindow& window, const std::vector<std::string>& args);

// The answer text for a request line that came over the command channel
// (command_wire.h); a line that is no request answers 2 with the usage.
std::string AnswerRequestLine(SchedulerWindow& window, const std::string& line);

}  // namespace planora
