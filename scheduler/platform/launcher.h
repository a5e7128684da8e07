#pragma once
// Starts a program or opens a document for the scheduler's Launch effect.

#include <string>

#include "history.h"

namespace planora {

// Starts `file` with the Windows command-line text `parameters` and returns at
// once, without waiting for the program; `started` when it could be started,
// else the system's reason in `failure`.
//
// `file` is one name, never split: a name with a path separator resolves
// against the working directory; a bare name is looked up in the working
// directory, then along the system's search path, folder by folder, as the
// Windows shell looks: the name itself, then, for a name without an ending,
// the name with .com, .exe, .bat or .cmd. Where it found the name only with
// an ending, `ran` in the result names the file ("spegni.exe" for "spegni");
// on Windows the shell searches and `ran` stays empty. A program starts directly;
// a document opens in the program that the desktop has for its type. No shell
// ever reads `file` or `parameters`, so no text in them can start another
// command. A missing file, or one that cannot be started or opened, is not
// started: "No such file or directory" for a missing file, the system's
// message for a program that would not start.
LaunchResult Launch(const std::string& file, const std::string& parameters);

}  // namespace planora
