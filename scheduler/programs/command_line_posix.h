#pragma once
// planora's command line on Linux (schedule_commands.h): carried to the copy
// that runs for the user's store over its socket, or, with none running,
// answered from the store under its single-copy lock. Shared by planora
// given arguments that begin with "--" and by planora-remote, which relays
// its requests the same way.

#include <string>
#include <vector>

#include "command_line_answer.h"
#include "instance_places_posix.h"
#include "schedule_commands.h"

namespace planora {

// The places of this user's store. The lock's place is all that a copy
// needs to run alone: without it, UserStorePlaces throws the reason. Its
// socket is in the runtime folder or, where that cannot be had, in the
// folder beside the store (UsableSocketFolder); with neither, `places`
// holds no socket and `noSocket` says why.
struct UserStorePlacesFound {
  InstancePlaces places;
  std::string noSocket;
};
UserStorePlacesFound UserStorePlaces();

// The sockets where a copy of this user's store started in another session
// may listen (OtherSocketFolders).
std::vector<std::string> UserOtherSockets();

// The answer to planora's own arguments `args` (OwnArguments, not empty):
// those that need no schedule here; --list and --set through the running
// copy's socket, or with none running against the store while this process
// holds its lock (for as long as the answer takes, no longer).
CommandLineAnswer AnswerCommandLine(const std::vector<std::string>& args, const CommandLineOptions& options = {});

// AnswerCommandLine, its text written to standard output (exit status 0) or
// standard error; returns the exit status.
int RunCommandLine(const std::vector<std::string>& args);

}  // namespace planora
