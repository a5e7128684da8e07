#pragma once
// planora's command line on Windows (schedule_commands.h), for both
// programs that carry it: the console companion planora.com, which cmd and
// PowerShell wait for and whose output and exit status reach them, and
// planora.exe given arguments that begin with "--".

#include <string>
#include <vector>

#include "command_line_answer.h"
#include "scheduler_window.h"

namespace planora {

// The answer to planora's own arguments `args` (OwnArguments, not empty):
// those that need no schedule here; --list and --set through the running
// copy's pipe, or with none running against the store while this process
// holds the user's single-copy lock (for as long as the answer takes, no
// longer). Shared by both programs below and by planora-remote.exe.
CommandLineAnswer AnswerCommandLine(const std::vector<std::string>& args, const CommandLineOptions& options = {});

// AnswerCommandLine, its text written to standard output (exit status 0)
// or standard error; returns the exit status, or 1 when the text could not
// be written whole (a full disk, a closed pipe).
int RunCommandLine(const std::vector<std::string>& args);

// In the running copy, on the window's thread: the answer text for a request
// line that came through the pipe.
std::string AnswerRequestLine(SchedulerWindow& window, const std::string& line);

}  // namespace planora
