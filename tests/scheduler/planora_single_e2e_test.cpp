// One planora per store, with the real program: a second start on the same
// store shows the running copy and ends, a start on another store runs
// beside it, a copy killed outright stops nobody, and a start that meets a
// copy in its last save waits for it to end and then runs.
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "file_bytes.h"
#include "instance_places_posix.h"
#include "locale_format.h"
#include "own_tmp_posix.h"
#include "planora_process.h"
#include "schedule_samples.h"
#include "system_clock.h"
#include "system_posix.h"
#include "times.h"

namespace planora {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::OwnTmp;
using test::Plus;
using test::WaitUntil;

bool Running(pid_t pid) { return pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0; }

std::vector<std::string> LaunchLines(const fs::path& log) {
  std::vector<std::string> lines;
  std::ifstream in(log);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class PlanoraSingle : public test::PlanoraProcessTest {
 protected:
  void TearDown() override {
    for (pid_t pid : others_) {
      if (pid <= 0) continue;
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    PlanoraProcessTest::TearDown();
  }

  // One more planora, its standard error in `<name>.txt`.
  pid_t& StartAnother(const std::string& name, const std::vector<std::string>& extra = {}) {
    others_.push_back(0);
    Spawn(others_.back(), extra, root_ / (name + ".txt"));
    return others_.back();
  }
  std::string ErrorOf(const std::string& name) const { return StandardError(root_ / (name + ".txt")); }

  std::string AlreadyRunning() const { return "planora is already running in " + fs::canonical(work_).string() + "\n"; }
  // Without XDG_RUNTIME_DIR too, a second start finds the running copy and
  // ends, and --list is answered by it.
  void SecondStartAndListFindTheCopy(pid_t& second, pid_t& list) {
    Spawn(second, {kNoRuntimeFolder}, root_ / "second.txt");
    EXPECT_EQ(WaitForExit(second, 15s), 0);
    EXPECT_EQ(ErrorOf("second"), AlreadyRunning());
    EXPECT_TRUE(Running(pid_));

    Spawn(list, {kNoRuntimeFolder}, root_ / "list-err.txt", {"--list"}, root_ / "list-out.txt");
    EXPECT_EQ(WaitForExit(list, 15s), 0) << ErrorOf("list-err");
    EXPECT_NE(ErrorOf("list-out").find("next start\t"), std::string::npos) << ErrorOf("list-out");
  }

  // A schedule that loads: a session end then saves it.

  // For the starts that run without XDG_RUNTIME_DIR on purpose.
  static constexpr const char* kNoRuntimeFolder = "XDG_RUNTIME_DIR";

  std::vector<pid_t> others_;  // reserved up front: StartAnother hands out references
  PlanoraSingle() { others_.reserve(8); }
};

TEST_F(PlanoraSingle, ASecondStartOnTheSameStoreShowsTheFirstAndEndsAndOnlyOneFires) {
  const TimeFormat format = ReadLocaleTimeFormat("C");
  SystemClock clock;
  const TimeOfDay base = Plus(clock.NowDateTime().time.WholeSecond(), 8);
  if (base.ms < 10'000 || base.ms > 86'390'000) GTEST_SKIP() << "too close to midnight";
  Schedule schedule;
  schedule.Recording(3) = {true, "film", base, Plus(base, 1), "RAI1"};
  Store(schedule, format);

  Start();
  ASSERT_TRUE(WaitUntil([&] { return test::FileExists(Socket()); }));
  pid_t& second = StartAnother("second");
  EXPECT_EQ(WaitForExit(second, 15s), 0);
  EXPECT_EQ(ErrorOf("second"), AlreadyRunning());

  // The first copy alone starts and stops the recording.
  ASSERT_TRUE(WaitUntil([&] { return LaunchLines(log_).size() >= 2; }));
  const std::vector<std::string> launches = LaunchLines(log_);
  ASSERT_EQ(launches.size(), 2u);
  EXPECT_EQ(std::count_if(launches.begin(), launches.end(),
                          [](const std::string& line) { return line.find("/StartRecord") != std::string::npos; }),
            1);
  EXPECT_TRUE(Running(pid_));
  EXPECT_EQ(StandardError().find("already running"), std::string::npos);
}

// A start without XDG_RUNTIME_DIR (ssh, cron, su) listens in
// /tmp/planora-<uid>, which it makes for this user alone; a second start and
// a command without it find the copy there.
TEST_F(PlanoraSingle, WithoutARuntimeFolderTheCopyListensInAPrivateFolderInTmp) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root for a mount namespace";
  others_.push_back(0);
  pid_t& second = others_.back();
  pid_t list = 0;
  OwnTmp tmp(root_, {&pid_, &second, &list});
  if (!tmp.made()) GTEST_SKIP() << "no mount namespace of the test's own";
  const std::string inTmp = "/tmp/planora-" + std::to_string(::geteuid());

  Store(Schedule{}, ReadLocaleTimeFormat("C"));
  Start({kNoRuntimeFolder});
  const std::string socket = InstancePlacesFor(RegistryPath(), inTmp).socket;
  ASSERT_TRUE(WaitUntil([&] { return test::FileExists(socket); })) << StandardError();
  EXPECT_EQ(test::Mode(inTmp) & 0777, 0700u);
  EXPECT_FALSE(fs::exists(runtime_ / "planora"));
  EXPECT_FALSE(fs::exists(root_ / "config" / "planora" / "sockets"));
  SecondStartAndListFindTheCopy(second, list);
}

// Another account made /tmp/planora-<uid> first (a start without
// XDG_RUNTIME_DIR: ssh, cron, su): the lock still keeps a second scheduler
// out, the copy listens in a folder beside the store, and both a second
// start and a command find it there.
TEST_F(PlanoraSingle, AnotherUsersSocketFolderInTmpStillLeavesOneScheduler) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root for a mount namespace and another user";
  others_.push_back(0);
  pid_t& second = others_.back();
  pid_t list = 0;
  OwnTmp tmp(root_, {&pid_, &second, &list});
  if (!tmp.made()) GTEST_SKIP() << "no mount namespace of the test's own";
  const std::string taken = "/tmp/planora-" + std::to_string(::geteuid());
  ASSERT_EQ(std::system(("runuser -u nobody -- mkdir -m 700 " + taken).c_str()), 0);

  Store(Schedule{}, ReadLocaleTimeFormat("C"));
  Start({kNoRuntimeFolder});
  const std::string socket =
      InstancePlacesFor(RegistryPath(), (root_ / "config" / "planora" / "sockets").string()).socket;
  ASSERT_TRUE(WaitUntil([&] { return test::FileExists(socket); })) << StandardError();
  EXPECT_EQ(test::Mode(fs::path(socket).parent_path()) & 0777, 0700u);
  SecondStartAndListFindTheCopy(second, list);
  EXPECT_EQ(StandardError().find("nothing keeps a second copy"), std::string::npos) << StandardError();
}

// Nor can the folder beside the store be had: the copy runs alone all the
// same, and a command, finding the store held and nobody to ask, says why
// and leaves the store alone.
TEST_F(PlanoraSingle, WithNoSocketFolderAtAllTheLockStillHoldsAndACommandSaysWhy) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root for a mount namespace and another user";
  others_.push_back(0);
  pid_t& second = others_.back();
  pid_t set = 0;
  OwnTmp tmp(root_, {&pid_, &second, &set});
  if (!tmp.made()) GTEST_SKIP() << "no mount namespace of the test's own";
  const std::string taken = "/tmp/planora-" + std::to_string(::geteuid());
  ASSERT_EQ(std::system(("runuser -u nobody -- mkdir -m 700 " + taken).c_str()), 0);
  Store(Schedule{}, ReadLocaleTimeFormat("C"));
  test::WriteBytes(root_ / "config" / "planora" / "sockets", "");  // a file in the way

  Start({kNoRuntimeFolder});
  const std::string reason = taken + " is not a private folder of this user";
  ASSERT_TRUE(WaitForStandardError("planora: " + reason + "; later starts and commands cannot reach this copy\n"))
      << StandardError();
  const std::string before = test::ReadBytes(RegistryPath());
  Spawn(set, {kNoRuntimeFolder}, root_ / "set-err.txt", {"--set", "1", "name=UNDER"}, root_ / "set-out.txt");
  EXPECT_EQ(WaitForExit(set, 15s), 1);
  EXPECT_EQ(ErrorOf("set-err"), "planora does not answer: " + reason + "\n");
  EXPECT_TRUE(test::ReadBytes(RegistryPath()) == before) << "the store was written under the running copy";

  Spawn(second, {kNoRuntimeFolder}, root_ / "second.txt");
  EXPECT_EQ(WaitForExit(second, 20s), 1);
  EXPECT_NE(ErrorOf("second").find(reason), std::string::npos) << ErrorOf("second");
  EXPECT_TRUE(Running(pid_));
}

TEST_F(PlanoraSingle, StoresInDifferentFoldersRunSideBySide) {
  Start();
  pid_t& other = StartAnother("other", {"XDG_CONFIG_HOME=" + (root_ / "config2").string()});
  ASSERT_TRUE(WaitUntil([&] { return test::FileExists(Socket()) && test::FileExists(SocketOf(root_ / "config2")); }));
  EXPECT_NE(Socket(), SocketOf(root_ / "config2"));
  EXPECT_TRUE(Running(pid_));
  EXPECT_TRUE(Running(other));
  EXPECT_EQ(StandardError().find("already running"), std::string::npos);
  EXPECT_EQ(ErrorOf("other").find("already running"), std::string::npos);
}

TEST_F(PlanoraSingle, ACopyKilledOutrightLeavesNothingThatStopsTheNextStart) {
  pid_t& killed = StartAnother("killed");
  ASSERT_TRUE(WaitUntil([&] { return test::FileExists(Socket()); }));
  ASSERT_TRUE(WaitUntil([&] { return test::FileExists(HistoryPath()); }));  // its start-up ran
  kill(killed, SIGKILL);
  waitpid(killed, nullptr, 0);
  killed = 0;
  ASSERT_TRUE(test::FileExists(Socket()));  // left behind

  Start();
  // Its start-up (the line of a new schedule, the second in the history after
  // the killed copy's) comes after it took the store: only then does the
  // third start meet it.
  const auto newScheduleLines = [&] {
    const std::string history = test::ReadBytesIfAny(HistoryPath());
    std::size_t count = 0;
    for (std::size_t at = history.find("planora starts with a new one"); at != std::string::npos;
         at = history.find("planora starts with a new one", at + 1)) {
      ++count;
    }
    return count;
  };
  ASSERT_TRUE(WaitUntil([&] { return newScheduleLines() >= 2; })) << test::ReadBytesIfAny(HistoryPath());
  pid_t& third = StartAnother("third");
  EXPECT_EQ(WaitForExit(third, 15s), 0);
  EXPECT_EQ(ErrorOf("third"), AlreadyRunning());  // the new copy answered
  EXPECT_TRUE(Running(pid_));
  EXPECT_EQ(StandardError().find("planora: "), std::string::npos);  // neither waited nor refused
}

TEST_F(PlanoraSingle, AStartDuringTheEndingSaveWaitsForItAndThenRuns) {
  // A daily recording two hours ahead: nothing fires, and the load shows by
  // its wake time in the next-wake file.
  Schedule schedule;
  const TimeOfDay start = Plus(SystemClock().Now().WholeSecond(), 2 * 3600);
  schedule.Recording(11) = {true, "auto", start, Plus(start, 3600), "RAI1"};
  Store(schedule, ReadLocaleTimeFormat("C"));
  pid_t& ending = StartAnother("ending");
  // Started up, its signal handling included: only then is SIGTERM a save.
  ASSERT_TRUE(WaitUntil([&] { return !test::ReadBytesIfAny(root_ / "state" / "planora" / "next-wake").empty(); }));
  ASSERT_TRUE(WaitUntil([&] { return test::FileExists(Socket()); }));

  // Another writer holds the store: the ending copy's last save waits for it.
  sqlite3* writer = nullptr;
  ASSERT_EQ(sqlite3_open(RegistryPath().c_str(), &writer), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(writer, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  fs::remove(work_ / "memo.txt");
  ASSERT_EQ(kill(ending, SIGTERM), 0);
  ASSERT_TRUE(WaitUntil([&] { return !test::FileExists(Socket()); }));  // it stops answering first

  Start();
  const bool waits =
      WaitUntil([&] { return StandardError().find("waiting for the running copy to end") != std::string::npos; });
  sqlite3_exec(writer, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(writer);
  ASSERT_TRUE(waits) << StandardError();

  EXPECT_EQ(WaitForExit(ending, 20s), 0);
  EXPECT_TRUE(fs::exists(work_ / "memo.txt"));  // its last save came before the next copy ran
  ASSERT_TRUE(WaitUntil([&] { return test::FileExists(Socket()); }));
  EXPECT_TRUE(Running(pid_));
  pid_t& third = StartAnother("third");
  EXPECT_EQ(WaitForExit(third, 15s), 0);
  EXPECT_EQ(ErrorOf("third"), AlreadyRunning());
  EXPECT_TRUE(StandardError().starts_with("planora: waiting for the running copy to end\n")) << StandardError();
  EXPECT_EQ(StandardError().find("already running"), std::string::npos);
}

}  // namespace
}  // namespace planora
