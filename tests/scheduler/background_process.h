#pragma once
// A program that a test starts in the background, with its environment
// given, and ends with SIGTERM when the test ends.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace planora::test {

class Background {
 public:
  Background(std::vector<std::string> arguments, const std::vector<std::string>& extraEnvironment) {
    std::vector<std::string> env;
    // An entry given replaces the inherited one of its name (the test rig's
    // session bus that is not there).
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string entry = *e;
      const bool replaced = std::any_of(
          extraEnvironment.begin(), extraEnvironment.end(),
          [&](const std::string& extra) { return entry.starts_with(extra.substr(0, extra.find('=') + 1)); });
      if (!replaced) env.push_back(entry);
    }
    env.insert(env.end(), extraEnvironment.begin(), extraEnvironment.end());
    std::vector<char*> envp;
    for (std::string& entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) pid_ = 0;
  }
  Background(const Background&) = delete;
  Background& operator=(const Background&) = delete;
  ~Background() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  bool started() const { return pid_ > 0; }

 private:
  pid_t pid_ = 0;
};

// Whether a private D-Bus with python3-dbusmock's mock services can be had:
// dbus-daemon and the module of Debian's /usr/bin/python3.
inline bool DbusMockThere() {
  if (!std::filesystem::exists("/usr/bin/dbus-daemon")) return false;
  pid_t pid = 0;
  char python[] = "/usr/bin/python3";
  char flag[] = "-c";
  char code[] = "import dbusmock";
  char* argv[] = {python, flag, code, nullptr};
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv, environ) != 0) return false;
  int status = 0;
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace planora::test
