#pragma once
// The real planora program as a process, in a folder of the test's own: the
// fake viewer one folder up as "../Vidmora.exe", a fake "spegni" and a channel
// list in the working folder, the registry and the history inside the folder,
// no system bus (no sleep lock of the machine's own logind), a runtime folder
// of the test's own (so the copy's socket lies in the test's folder, never in
// the machine's /tmp or /run/user), the offscreen platform, SIGPIPE at its
// default whatever the test's runner left, and standard error kept for the
// test to read.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "instance_places_posix.h"
#include "registry_sqlite.h"
#include "schedule_samples.h"
#include "system_posix.h"
#include "temp_folder.h"
#include "text_files.h"

extern char** environ;

namespace planora::test {

// Waits until `done` holds, checking every 50 ms, up to `patience`; whether it does.
inline bool WaitUntil(const std::function<bool()>& done, std::chrono::seconds patience = std::chrono::seconds(20)) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

// A pipe whose reader has gone, as a terminal's `| tee log` leaves it once
// tee has ended: every write into it fails (EPIPE, or SIGPIPE where that is
// not ignored).
class ClosedPipe {
 public:
  ClosedPipe() {
    int ends[2] = {-1, -1};
    if (::pipe2(ends, O_CLOEXEC) == 0) {
      ::close(ends[0]);
      writeEnd_ = ends[1];
    }
  }
  ClosedPipe(const ClosedPipe&) = delete;
  ClosedPipe& operator=(const ClosedPipe&) = delete;
  ~ClosedPipe() {
    if (writeEnd_ >= 0) ::close(writeEnd_);
  }
  int WriteEnd() const { return writeEnd_; }

 private:
  int writeEnd_ = -1;
};

// Where a started program's output stream goes: a file of the test's, made
// afresh; a descriptor of the test's own (a closed pipe's write end); or,
// given neither, the test's own stream.
struct ProcessOutput {
  // Implicit, so that a caller names the file ("/dev/full" too) or the pipe alone.
  ProcessOutput() = default;
  ProcessOutput(const std::filesystem::path& file) : file(file) {}
  ProcessOutput(const char* file) : file(file) {}
  ProcessOutput(const ClosedPipe& pipe) : descriptor(pipe.WriteEnd()) {}

  void AddTo(posix_spawn_file_actions_t& actions, int stream) const {
    if (descriptor >= 0) {
      posix_spawn_file_actions_adddup2(&actions, descriptor, stream);
    } else if (!file.empty()) {
      posix_spawn_file_actions_addopen(&actions, stream, file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    }
  }

  std::filesystem::path file;
  int descriptor = -1;
};

class PlanoraProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(work_);
    std::filesystem::copy_file(PLANORA_FAKE_VIEWER, root_ / "Vidmora.exe");
    std::filesystem::copy_file(PLANORA_FAKE_VIEWER, work_ / "spegni");
    std::ofstream(work_ / "canali.txt") << "RAI1\r\nLa 7\r\n";
    std::filesystem::create_directory(runtime_);
    std::filesystem::permissions(runtime_, std::filesystem::perms::owner_all);  // as logind makes it
  }
  void TearDown() override {
    if (pid_ > 0) {
      kill(pid_, SIGCONT);  // a stopped program takes its SIGKILL only once continued
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  // Where the copy that runs for the store in `config` listens: in the
  // test's runtime folder, so that a socket a killed copy leaves goes with
  // the test's folder.
  std::string SocketOf(const std::filesystem::path& config) const {
    return InstancePlacesFor((config / "planora" / "registry.sqlite3").string(), (runtime_ / "planora").string())
        .socket;
  }
  std::string Socket() const { return SocketOf(root_ / "config"); }

  std::string RegistryPath() const { return (root_ / "config" / "planora" / "registry.sqlite3").string(); }
  std::filesystem::path HistoryPath() const { return root_ / "state" / "planora" / "history.log"; }

  // Stores `schedule` with the notes "note", as the program saves them.
  void Store(const Schedule& schedule, const TimeFormat& format) {
    SqliteRegistry registry(RegistryPath());
    DiskTextFiles files;
    const WorkingDirectory in(work_.string());  // memo.txt lies in the working folder
    SaveWithNotes(schedule, "note", registry, files, format);
  }

  // Starts planora in the working folder, with `extra` ("NAME=value") put
  // into its environment in place of any entry of the same name; an entry
  // "NAME" alone takes NAME out of it.
  void Start(const std::vector<std::string>& extra = {}) { Spawn(pid_, extra, root_ / "stderr.txt"); }
  // The same with both standard output and standard error into `outputs`.
  void StartWithOutputsInto(const ClosedPipe& outputs) { Spawn(pid_, {}, outputs, {}, outputs); }

  // Starts one more planora as Start does, its standard error into
  // `standardError`; with `args` after the program's name and, when given,
  // its standard output into `standardOutput`. `program` in place of
  // planora runs in the same environment (planora-remote does).
  void Spawn(pid_t& pid, const std::vector<std::string>& extra, const ProcessOutput& standardError,
             const std::vector<std::string>& args = {}, const ProcessOutput& standardOutput = {},
             const std::string& program = PLANORA_BINARY) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string entry = *e;
      bool replaced = false;
      for (const char* name : {"XDG_CONFIG_HOME=", "XDG_STATE_HOME=", "QT_QPA_PLATFORM=", "LC_ALL=",
                               "PLANORA_FAKE_LOG=", "XDG_RUNTIME_DIR=", "DBUS_SYSTEM_BUS_ADDRESS="}) {
        replaced = replaced || entry.starts_with(name);
      }
      if (!replaced) env.push_back(entry);
    }
    env.push_back("XDG_CONFIG_HOME=" + (root_ / "config").string());
    env.push_back("XDG_STATE_HOME=" + (root_ / "state").string());  // the history stays in the test's folder
    env.push_back("QT_QPA_PLATFORM=offscreen");
    env.push_back("LC_ALL=C");
    env.push_back("PLANORA_FAKE_LOG=" + log_.string());
    env.push_back("XDG_RUNTIME_DIR=" + runtime_.string());
    // A bus that is not there, unless the test brings its own.
    env.push_back("DBUS_SYSTEM_BUS_ADDRESS=unix:path=" + (root_ / "no-system-bus").string());
    for (const std::string& entry : extra) {
      const bool unset = entry.find('=') == std::string::npos;
      const std::string name = unset ? entry + "=" : entry.substr(0, entry.find('=') + 1);
      std::erase_if(env, [&](const std::string& e) { return e.starts_with(name); });
      if (!unset) env.push_back(entry);
    }
    std::vector<char*> envp;
    for (auto& entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, work_.c_str());
    standardError.AddTo(actions, 2);
    standardOutput.AddTo(actions, 1);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    PipeSignalAtDefault(attributes);
    std::string name = program;
    std::vector<std::string> words = args;
    std::vector<char*> argv = {name.data()};
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const int spawned = posix_spawn(&pid, name.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    ASSERT_EQ(spawned, 0);
  }

  // Waits for the program to end by itself; its exit status, or -1.
  int WaitForExit(std::chrono::seconds patience) { return WaitForExit(pid_, patience); }
  // The same for the process `pid`, which is 0 once it has ended.
  static int WaitForExit(pid_t& pid, std::chrono::seconds patience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) {
        pid = 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return -1;
  }

  // What the program said on standard error.
  std::string StandardError() const { return StandardError(root_ / "stderr.txt"); }
  static std::string StandardError(const std::filesystem::path& file) {
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Waits until the program has said `text` on standard error; whether it did.
  bool WaitForStandardError(const std::string& text, std::chrono::seconds patience = std::chrono::seconds(20)) const {
    return WaitUntil([&] { return StandardError().find(text) != std::string::npos; }, patience);
  }

  TempFolder folder_{"planora-process-"};
  std::filesystem::path root_ = folder_.path();
  std::filesystem::path work_ = root_ / "work";
  std::filesystem::path log_ = root_ / "launches.log";  // the fake programs' launches
  std::filesystem::path runtime_ = root_ / "runtime";   // XDG_RUNTIME_DIR
  pid_t pid_ = 0;
};

}  // namespace planora::test
