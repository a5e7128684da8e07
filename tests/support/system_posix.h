#pragma once
// Helpers of tests on a POSIX system: whether a file is there and its mode,
// a program run to its end, one-off SQL on the registry file, and a step run
// as an unprivileged user.

#include <spawn.h>
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace planora::test {

bool FileExists(const std::string& path);
// The permission bits of `path`; throws when there is no such file.
unsigned Mode(const std::string& path);

// Runs the program arguments[0] (looked up on PATH when the name holds no
// '/') with the rest as its arguments, and waits for it; its exit status, or
// -1 when it could not start or did not exit by itself.
int RunAndWait(std::vector<std::string> arguments);

// Sets SIGPIPE to its default in the child that `attributes` spawns, as a
// shell starts a program: a runner that ignores it would hide a program that
// dies of it.
void PipeSignalAtDefault(posix_spawnattr_t& attributes);

// Runs `sql` on the registry file with a connection of its own, and gives the
// first column of the first row as text ("" when there is none).
std::string Sql(const std::string& file, const std::string& sql);

// The user that the unprivileged steps run as.
constexpr uid_t kNobody = 65534;

// Runs `step` and gives the message of the runtime_error it throws, or
// "(no failure)". As root, which file permissions do not stop, the step runs
// in a child process as the unprivileged user `kNobody`; the caller must hold
// no open SQLite connection, which a child may not share.
std::string RunUnprivileged(const std::function<void()>& step);

}  // namespace planora::test
