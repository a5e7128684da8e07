// The real planora-tables process, and the scripts that wrap it: the schedule
// it stores reads back value by value and loads into the model, its channel
// list is the program's, and a value name the schedule lacks stores nothing.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "file_bytes.h"
#include "locale_format.h"
#include "memory_store.h"
#include "model_fields.h"
#include "registry_sqlite.h"
#include "schedule.h"
#include "schedule_samples.h"
#include "store.h"
#include "system_posix.h"
#include "temp_folder.h"

extern char** environ;

namespace planora {
namespace {

namespace fs = std::filesystem;
using test::DesignStoredText;
using test::ReadBytesIfAny;

struct Finished {
  int status = -1;  // the exit status, or 128 + the signal
  std::string out;
  std::string err;
};

class PlanoraTables : public ::testing::Test {
 protected:
  std::string RegistryPath() const { return (root_ / "config" / "planora" / "registry.sqlite3").string(); }

  // Runs `program` (looked up in PATH) to its end, with PLANORA_BUILD naming
  // the build folder that holds planora-tables; its standard output into
  // `output`, a descriptor of the test's, when given. SIGPIPE at its default,
  // as a shell starts it.
  Finished Run(const std::vector<std::string>& args, int output = -1) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
      if (!std::string_view(*e).starts_with("PLANORA_BUILD=")) env.emplace_back(*e);
    }
    env.push_back("PLANORA_BUILD=" + fs::path(PLANORA_TABLES).parent_path().parent_path().string());
    std::vector<char*> envp;
    for (auto& entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::vector<std::string> argStrings = args;
    std::vector<char*> argv;
    for (auto& arg : argStrings) argv.push_back(arg.data());
    argv.push_back(nullptr);

    const fs::path out = root_ / "stdout", err = root_ / "stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (output >= 0) {
      posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
    } else {
      posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    }
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    test::PipeSignalAtDefault(attributes);
    pid_t pid = 0;
    Finished finished;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(spawned, 0) << args[0];
    if (spawned != 0) return finished;
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, 0), pid);
    finished.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    finished.out = ReadBytesIfAny(out);
    finished.err = ReadBytesIfAny(err);
    return finished;
  }

  test::TempFolder folder_{"planora-tables-"};
  fs::path root_ = folder_.path();
};

TEST_F(PlanoraTables, WriteScheduleStoresEveryValueAndTheProgramLoadsIt) {
  const Finished done = Run({PLANORA_TABLES, "write-schedule", RegistryPath(), "nomempg3=film", "tempstart3=21:30:00",
                             "tempstop3=23:00:00", "Csceltacanale3=it's RAI1", "attivazione3=-1", "Edit1=a=b.bat",
                             "Csceltacanale1=", "ATTIVAZIONE7=-1"});
  ASSERT_EQ(done.status, 0) << done.err;
  EXPECT_EQ(done.err, "");

  const std::map<std::string, std::string> given = {
      {"nomempg3", "film"},   {"tempstart3", "21:30:00"}, {"tempstop3", "23:00:00"}, {"Csceltacanale3", "it's RAI1"},
      {"attivazione3", "-1"}, {"Edit1", "a=b.bat"},       {"Csceltacanale1", ""},    {"attivazione7", "-1"},
  };
  SqliteRegistry registry(RegistryPath());
  for (const StoredRow& row : StoredRows()) {
    const std::string name(row.valueName);
    const auto found = given.find(name);
    EXPECT_EQ(registry.ReadStoredText(kStoreKey, name, "<absent>"),
              found != given.end() ? found->second : DesignStoredText(row))
        << name;
  }

  struct stat info {};
  ASSERT_EQ(stat(RegistryPath().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_EQ(stat((root_ / "config" / "planora").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  // The program's own load takes every value, times in the C locale's format.
  Schedule schedule;
  schedule.Recording(2).name = "not loaded";
  ModelFields fields(schedule);
  test::MemoryFiles files;  // no notes file: the load reads the registry alone
  files.readOnly = true;
  LoadSchedule(fields, registry, files, ReadLocaleTimeFormat("C"));
  const RecordingSlot& film = schedule.Recording(3);
  EXPECT_TRUE(film.armed);
  EXPECT_EQ(film.name, "film");
  EXPECT_EQ(film.start, TimeOfDay::FromHms(21, 30, 0));
  EXPECT_EQ(film.stop, TimeOfDay::FromHms(23, 0, 0));
  EXPECT_EQ(film.channel, "it's RAI1");
  EXPECT_EQ(schedule.Recording(1).channel, "");
  EXPECT_EQ(schedule.Recording(2).name, "auto");
  EXPECT_TRUE(schedule.Action(7).armed);
  EXPECT_EQ(schedule.Action(8).file, "a=b.bat");
  EXPECT_FALSE(schedule.Action(8).armed);
}

TEST_F(PlanoraTables, AnUnknownNameIsAnErrorAndStoresNothing) {
  const Finished done =
      Run({PLANORA_TABLES, "write-schedule", RegistryPath(), "nomempg3=film", "tempstart15=01:00:00"});
  EXPECT_EQ(done.status, 2);
  EXPECT_NE(done.err.find("'tempstart15'"), std::string::npos) << done.err;
  EXPECT_FALSE(fs::exists(RegistryPath()));
  EXPECT_FALSE(fs::exists(root_ / "config"));
}

TEST_F(PlanoraTables, ChannelsPrintsTheBuiltInListAsSampleChannelsDoes) {
  std::string expected;
  for (std::string_view channel : kBuiltInChannels) expected.append(channel).append("\r\n");

  const Finished tables = Run({PLANORA_TABLES, "channels"});
  EXPECT_EQ(tables.status, 0) << tables.err;
  EXPECT_EQ(tables.out, expected);

  const Finished script = Run({std::string(PLANORA_SOURCE_DIR) + "/scripts/sample-channels.sh"});
  EXPECT_EQ(script.status, 0) << script.err;
  EXPECT_EQ(script.out, expected);
}

// Into a pipe whose reader has gone (`planora-tables channels | head -0`) the
// list is not written, and the exit status says so.
TEST_F(PlanoraTables, ChannelsIntoAClosedPipeFailWithExitStatus1) {
  int ends[2];
  ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
  ::close(ends[0]);
  const Finished tables = Run({PLANORA_TABLES, "channels"}, ends[1]);
  ::close(ends[1]);
  EXPECT_EQ(tables.status, 1) << "128 + 13: ended by SIGPIPE";
  EXPECT_EQ(tables.err, "planora-tables: cannot write the channel list\n");
}

// The packages ship as canali.txt the list that the build printed for them.
TEST_F(PlanoraTables, ThePackagedChannelListIsTheBuiltInList) {
  std::string expected;
  for (std::string_view channel : kBuiltInChannels) expected.append(channel).append("\r\n");
  EXPECT_EQ(ReadBytesIfAny(PLANORA_PACKAGED_CHANNELS), expected);
}

TEST_F(PlanoraTables, TheScriptsWriteScheduleStoresThroughTheTool) {
  const std::string library = std::string(PLANORA_SOURCE_DIR) + "/scripts/lib/schedule.sh";
  const std::string call = "source \"$1\"; write_schedule \"$2\" \"${@:3}\"";
  const Finished done = Run({"bash", "-c", call, "bash", library, RegistryPath(), "nomempg12=notte",
                             "Csceltacanale12=La7", "attivazione12=-1"});
  ASSERT_EQ(done.status, 0) << done.err;

  SqliteRegistry registry(RegistryPath());
  EXPECT_EQ(registry.ReadStoredText(kStoreKey, "nomempg12", "<absent>"), "notte");
  EXPECT_EQ(registry.ReadStoredText(kStoreKey, "Csceltacanale12", "<absent>"), "La7");
  EXPECT_EQ(registry.ReadStoredText(kStoreKey, "attivazione12", "<absent>"), "-1");
  EXPECT_EQ(registry.ReadStoredText(kStoreKey, "Edit3", "<absent>"), "rasdialdisco.bat");
  EXPECT_EQ(registry.ReadStoredText(kStoreKey, "tempstop14", "<absent>"), "00:00:00");

  const Finished refused = Run({"bash", "-c", call, "bash", library, RegistryPath(), "attivazione0=-1"});
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.err.find("'attivazione0'"), std::string::npos) << refused.err;
}

}  // namespace
}  // namespace planora
