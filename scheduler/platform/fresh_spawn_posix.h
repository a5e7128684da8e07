#pragma once
// Starting a child without a shell, afresh: no blocked signal, every
// disposition at its default, and none of our files but the standard
// streams; and reaping it.

#include <sys/types.h>

#include <string>
#include <vector>

namespace planora {

struct FreshSpawnOptions {
  bool searchPath = false;           // `program` is looked up on PATH (posix_spawnp)
  bool quietInputAndOutput = false;  // standard input and output on /dev/null
};

// Starts `program` with `arguments` (argv[0] first) and has it reaped when it
// ends; 0 or the errno value.
int SpawnFresh(const std::string& program, std::vector<std::string> arguments, FreshSpawnOptions options = {});

// Waits for one child in a thread of its own. All signals stay blocked in
// that thread, so that none meant for the program lands there. It keeps no
// zombie behind even if nobody calls back, needs no SIGCHLD handler (which
// would fight Qt's own for QProcess) and holds only the pid.
void ReapWhenItEnds(pid_t child);

}  // namespace planora
