#pragma once
// planora's command line, the client: the same calls on both systems, for
// planora, planora.com and planora-remote, which relays its requests the
// same way. The request goes to the copy that runs for the user's store (its
// socket on Linux, the user's pipe on Windows: command_line_posix.cpp,
// command_line_win32.cpp) or, with none running, is answered from the store
// while this process holds the single-copy lock.

#include <string>
#include <vector>

#include "command_wire.h"

namespace planora {

struct CommandLineOptions {
  // Whether a --set may change the store when no copy runs. planora-remote
  // never does (kNotRunningNoSet): a change from the network goes through
  // the running window or nowhere.
  bool setsWithoutCopy = true;
};

struct CommandLineAnswer {
  CommandAnswer answer;
  bool fromRunningCopy = false;  // answered by the copy that runs, not from the store
};

// The answer to planora's own arguments `args` (OwnArguments, not empty):
// those that need no schedule here; --list and --set through the running
// copy, or with none running against the store while this process holds its
// lock (for as long as the answer takes, no longer).
CommandLineAnswer AnswerCommandLine(const std::vector<std::string>& args, const CommandLineOptions& options = {});

// AnswerCommandLine, its text written to standard output (exit status 0) or
// standard error; returns the exit status, or 1 when the text could not be
// written whole (a full disk, a closed pipe).
int RunCommandLine(const std::vector<std::string>& args);

}  // namespace planora
