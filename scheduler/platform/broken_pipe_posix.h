#pragma once
// Writes into a pipe whose reader has gone fail with EPIPE instead of ending
// the program with SIGPIPE.

namespace planora {

// Ignores SIGPIPE for the whole program. Called first thing in each main,
// before anything is written: a scheduler whose log pipe's reader has ended
// loses only that message, never the recordings after it, and a command
// line takes its write error path (exit status 1). What the program starts
// gets SIGPIPE's default back (SpawnFresh resets every disposition).
void IgnoreBrokenPipe() noexcept;

}  // namespace planora
