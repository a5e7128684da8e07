// The real beeper program, started as another program would start it, with
// ALSA's configuration of its home folder deciding what sound device it finds.

#include <fcntl.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "file_bytes.h"
#include "sine_samples.h"
#include "temp_folder.h"
#include "tone_sequence.h"

extern char** environ;

namespace beeper {
namespace {

namespace fs = std::filesystem;
using planora::test::ReadBytesIfAny;

constexpr std::string_view kUnreadInput = "beeper reads nothing\n";

struct Outcome {
  int exitCode = -1;  // -1 when the program did not exit by itself
  std::string out;
  std::string err;
  int unreadInput = -1;  // bytes still waiting on its standard input
};

class BeeperProgram : public testing::Test {
 protected:
  // ALSA reads ~/.asoundrc after the system's files, so it decides the
  // "default" device whatever this machine has.
  void SetSoundConfig(const std::string& text) { std::ofstream(home_ / ".asoundrc") << text; }

  // Starts one beeper per argument list, all at once, and waits for them all.
  // Each one's standard input is a pipe holding a line it must leave unread.
  std::vector<Outcome> RunEach(const std::vector<std::vector<std::string>>& argLists) {
    const std::vector<std::string> env = Environment();
    std::vector<char*> envp;
    for (const std::string& entry : env) envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);

    std::vector<pid_t> pids;
    std::vector<int> inputs;
    for (std::size_t i = 0; i < argLists.size(); ++i) {
      std::vector<std::string> args{BEEPER_PROGRAM};
      args.insert(args.end(), argLists[i].begin(), argLists[i].end());
      std::vector<char*> argv;
      for (std::string& arg : args) argv.push_back(arg.data());
      argv.push_back(nullptr);

      int input[2];
      if (pipe2(input, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
      if (write(input[1], kUnreadInput.data(), kUnreadInput.size()) != static_cast<ssize_t>(kUnreadInput.size()))
        throw std::runtime_error("write failed");
      close(input[1]);

      posix_spawn_file_actions_t files;
      posix_spawn_file_actions_init(&files);
      posix_spawn_file_actions_adddup2(&files, input[0], STDIN_FILENO);
      posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, OutPath(i).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      posix_spawn_file_actions_addopen(&files, STDERR_FILENO, ErrPath(i).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      pid_t pid = -1;
      const int spawned = posix_spawn(&pid, BEEPER_PROGRAM, &files, nullptr, argv.data(), envp.data());
      posix_spawn_file_actions_destroy(&files);
      if (spawned != 0) throw std::runtime_error(std::string("cannot start beeper: ") + std::strerror(spawned));
      pids.push_back(pid);
      inputs.push_back(input[0]);
    }

    std::vector<Outcome> outcomes(argLists.size());
    for (std::size_t i = 0; i < pids.size(); ++i) {
      int status = 0;
      if (waitpid(pids[i], &status, 0) == pids[i] && WIFEXITED(status)) outcomes[i].exitCode = WEXITSTATUS(status);
      outcomes[i].out = ReadBytesIfAny(OutPath(i));
      outcomes[i].err = ReadBytesIfAny(ErrPath(i));
      ioctl(inputs[i], FIONREAD, &outcomes[i].unreadInput);
      close(inputs[i]);
    }
    return outcomes;
  }

  planora::test::TempFolder folder_{"beeper-test-"};
  fs::path home_ = folder_.path();

 private:
  fs::path OutPath(std::size_t i) const { return home_ / ("stdout-" + std::to_string(i)); }
  fs::path ErrPath(std::size_t i) const { return home_ / ("stderr-" + std::to_string(i)); }

  // Ours, with the temporary folder as home and nothing else pointing ALSA
  // at a configuration of its own.
  std::vector<std::string> Environment() const {
    std::vector<std::string> env;
    for (char** entry = environ; *entry != nullptr; ++entry) {
      const std::string_view text(*entry);
      if (!text.starts_with("HOME=") && !text.starts_with("XDG_CONFIG_HOME=") && !text.starts_with("ALSA_CONFIG_PATH="))
        env.emplace_back(text);
    }
    env.push_back("HOME=" + home_.string());
    env.push_back("XDG_CONFIG_HOME=" + (home_ / ".config").string());
    return env;
  }
};

TEST_F(BeeperProgram, WithoutSoundDeviceExitsZeroAndSilentWhateverTheArguments) {
  // The system's own default device on a card that is not there: ALSA takes
  // the same path as on a machine without sound hardware, complaining at
  // every tone it cannot open.
  SetSoundConfig("defaults.pcm.card 99\ndefaults.ctl.card 99\n");
  const std::vector<std::vector<std::string>> argLists = {
      {}, {"--help"}, {"-v", "500", "", "two words", "/StopRecord"}};

  const std::vector<Outcome> outcomes = RunEach(argLists);

  for (std::size_t i = 0; i < outcomes.size(); ++i) {
    SCOPED_TRACE("argument list " + std::to_string(i));
    EXPECT_EQ(outcomes[i].exitCode, 0);
    EXPECT_EQ(outcomes[i].out, "");
    EXPECT_EQ(outcomes[i].err, "");
    EXPECT_EQ(outcomes[i].unreadInput, static_cast<int>(kUnreadInput.size()));
  }
}

TEST_F(BeeperProgram, SendsTheFiveTonesToTheDefaultDevice) {
  // ALSA's file device over its null device: nothing sounds, every sample
  // written lands in a file. Without truncation it gives each opening (one
  // per tone) a file of its own, numbered after the first.
  const fs::path capture = home_ / "tones.raw";
  SetSoundConfig("pcm.!default { type file slave.pcm \"null\" file \"" + capture.string() +
                 "\" format \"raw\" truncate false }\n");

  const Outcome outcome = RunEach({{}}).front();

  EXPECT_EQ(outcome.exitCode, 0);
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(outcome.err, "");

  std::vector<fs::path> captures;
  for (const fs::directory_entry& entry : fs::directory_iterator(home_))
    if (entry.path().filename().string().starts_with(capture.filename().string())) captures.push_back(entry.path());
  std::sort(captures.begin(), captures.end());
  std::string captured;
  for (const fs::path& path : captures) captured += ReadBytesIfAny(path);

  std::vector<std::int16_t> expected;
  for (const Tone& tone : AlertTones()) {
    const std::vector<std::int16_t> samples = SineSamples(tone.frequencyHz, tone.lengthMs);
    expected.insert(expected.end(), samples.begin(), samples.end());
  }
  ASSERT_EQ(captured.size(), expected.size() * sizeof(std::int16_t)) << captures.size() << " capture files";
  EXPECT_EQ(std::memcmp(captured.data(), expected.data(), captured.size()), 0);
}

}  // namespace
}  // namespace beeper
