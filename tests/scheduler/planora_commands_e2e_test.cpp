// planora's command line with the real program: --set and --list against a
// running copy (its window, its store and what it fires), and against the
// store when no copy runs; a bad field, a copy that does not answer.
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "file_bytes.h"
#include "instance_places_posix.h"
#include "locale_format.h"
#include "planora_process.h"
#include "schedule_samples.h"
#include "system_clock.h"
#include "system_posix.h"
#include "times.h"

namespace planora {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::Plus;
using test::WaitUntil;

std::vector<std::string> LaunchLines(const fs::path& log) {
  std::vector<std::string> lines;
  std::ifstream in(log);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A 24-hour time as the command line takes it.
std::string Typed(TimeOfDay time) { return TimeText(TimeFormat{}, time); }

struct CommandRun {
  int exitCode = -1;
  std::string out;
  std::string err;
};

class PlanoraCommands : public test::PlanoraProcessTest {
 protected:
  // Runs `planora ARGS...` in the working folder, as Start does, to its end.
  CommandRun Command(const std::vector<std::string>& args) {
    pid_t pid = 0;
    Spawn(pid, {}, root_ / "command-err.txt", args, root_ / "command-out.txt");
    CommandRun run;
    run.exitCode = WaitForExit(pid, 20s);
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    run.out = StandardError(root_ / "command-out.txt");
    run.err = StandardError(root_ / "command-err.txt");
    return run;
  }

  std::string Stored(std::string_view name) {
    return SqliteRegistry(RegistryPath()).ReadStoredText(kStoreKey, name, "(absent)");
  }

  // A daily recording two hours ahead (nothing fires; its wake time shows
  // that start-up has loaded the store), stored and the copy started.
  void StartWithAStoredSchedule(Schedule schedule = {}) {
    const TimeOfDay start = Plus(SystemClock().Now().WholeSecond(), 2 * 3600);
    schedule.Recording(11) = {true, "auto", start, Plus(start, 3600), "La 7"};
    Store(schedule, format_);
    Start();
    ASSERT_TRUE(WaitUntil([&] { return !test::ReadBytesIfAny(root_ / "state" / "planora" / "next-wake").empty(); }));
    ASSERT_TRUE(WaitUntil([&] { return test::FileExists(Socket()); }));
  }

  const TimeFormat format_ = ReadLocaleTimeFormat("C");
};

TEST_F(PlanoraCommands, SetOnARunningCopyChangesItsWindowItsStoreAndWhatFires) {
  if (const TimeOfDay now = SystemClock().Now(); now.ms < 10'000 || now.ms > 86'300'000) {
    GTEST_SKIP() << "too close to midnight";
  }
  StartWithAStoredSchedule();

  // Set once the copy runs, however long its start took: a time already
  // past when the command arrives would move the recording to tomorrow.
  const TimeOfDay base = Plus(SystemClock().Now().WholeSecond(), 5);
  const CommandRun set = Command(
      {"--set", "3", "armed=yes", "name=film", "start=" + Typed(base), "stop=" + Typed(Plus(base, 1)), "channel=RAI1"});
  EXPECT_EQ(set.exitCode, 0) << set.err;
  const std::string line = "3\tonce\trecord\tyes\tfilm\t" + Typed(base) + "\t" + Typed(Plus(base, 1)) + "\tRAI1\n";
  EXPECT_EQ(set.out, line);
  EXPECT_EQ(set.err, "");
  // The store holds it at once, in the locale's form.
  EXPECT_EQ(Stored("tempstart3"), TimeText(format_, base));
  EXPECT_EQ(Stored("attivazione3"), "-1");
  EXPECT_EQ(Stored("nomempg3"), "film");
  // The window holds it.
  const CommandRun list = Command({"--list"});
  EXPECT_EQ(list.exitCode, 0) << list.err;
  EXPECT_NE(list.out.find(line), std::string::npos) << list.out;

  // And fires it at its second: the start, then the stop that disarms it.
  ASSERT_TRUE(WaitUntil([&] { return LaunchLines(log_).size() >= 2; }));
  const std::vector<std::string> launches = LaunchLines(log_);
  // Each line: the time, the process id, then the program and its arguments.
  EXPECT_NE(launches[0].find(" Vidmora.exe [/Minimize] [/CH:RAI1] [/StartRecord:film__"), std::string::npos)
      << launches[0];
  EXPECT_TRUE(launches[1].ends_with(" Vidmora.exe [/StopRecord] [/Exit]")) << launches[1];
  ASSERT_TRUE(WaitUntil([&] { return Stored("attivazione3") == "0"; }));
  EXPECT_EQ(StandardError().find("VIDMORA SCHEDULER"), std::string::npos) << StandardError();
}

TEST_F(PlanoraCommands, ListShowsTheWindowNotTheStoreAndTheOverlaps) {
  Schedule schedule;
  schedule.Recording(3) = {true, "film", test::At(21, 30), test::At(23, 0), "RAI1"};
  schedule.Recording(12) = {true, "news", test::At(22, 55), test::At(23, 30), "La 7"};
  StartWithAStoredSchedule(schedule);
  // Behind the running copy's back: its window holds what it loaded.
  SqliteRegistry(RegistryPath()).WriteStoredText(kStoreKey, "nomempg3", "changed");
  const std::string before = test::ReadBytes(RegistryPath());

  const CommandRun list = Command({"--list"});
  EXPECT_EQ(list.exitCode, 0) << list.err;
  EXPECT_EQ(list.err, "");
  EXPECT_NE(list.out.find("3\tonce\trecord\tyes\tfilm\t21:30:00\t23:00:00\tRAI1\n"), std::string::npos) << list.out;
  EXPECT_NE(list.out.find("12\tdaily\trecord\tyes\tnews\t22:55:00\t23:30:00\tLa 7\n"), std::string::npos) << list.out;
  EXPECT_NE(list.out.find("\noverlap\t3\t12\n"), std::string::npos) << list.out;
  EXPECT_EQ(test::ReadBytes(RegistryPath()), before);
}

// --list --json: the running copy's window, its channel list and its
// history; with no copy running, the store and the same history file.
TEST_F(PlanoraCommands, ListJsonFromTheRunningCopyAndFromTheStore) {
  Schedule schedule;
  schedule.Recording(3) = {true, "film", test::At(21, 30), test::At(23, 0), "RAI1"};
  fs::create_directories(HistoryPath().parent_path());
  test::WriteBytes(HistoryPath(), "2026-12-13 21:30:00 +0000 slot 3 start \"../Vidmora.exe\" /Minimize started\n");
  StartWithAStoredSchedule(schedule);

  const CommandRun running = Command({"--list", "--json"});
  EXPECT_EQ(running.exitCode, 0) << running.err;
  EXPECT_EQ(running.err, "");
  EXPECT_TRUE(running.out.starts_with("{\"clock\":\"")) << running.out;
  EXPECT_NE(running.out.find("\"running\":true"), std::string::npos) << running.out;
  EXPECT_NE(running.out.find("\"channels\":[\"RAI1\",\"La 7\"]"), std::string::npos) << running.out;
  EXPECT_NE(running.out.find("{\"slot\":3,\"kind\":\"record\",\"repeat\":\"once\",\"armed\":true,\"name\":\"film\","
                             "\"start\":\"21:30:00\",\"stop\":\"23:00:00\",\"channel\":\"RAI1\"}"),
            std::string::npos)
      << running.out;
  EXPECT_NE(running.out.find("\"history\":[\"2026-12-13 21:30:00 +0000 slot 3 start \\\"../Vidmora.exe\\\" /Minimize "
                             "started\""),
            std::string::npos)
      << running.out;

  kill(pid_, SIGTERM);
  ASSERT_EQ(WaitForExit(20s), 0);
  const CommandRun stored = Command({"--list", "--json"});
  EXPECT_EQ(stored.exitCode, 0) << stored.err;
  EXPECT_NE(stored.out.find("\"running\":false"), std::string::npos) << stored.out;
  EXPECT_NE(stored.out.find("\"name\":\"film\""), std::string::npos) << stored.out;
  EXPECT_NE(stored.out.find("\"history\":[\"2026-12-13 21:30:00"), std::string::npos) << stored.out;
}

TEST_F(PlanoraCommands, ABadFieldChangesNothingAndSaysWhy) {
  StartWithAStoredSchedule();
  const std::string stderrBefore = StandardError();
  // The whole schedule, in the store and in the window.
  const std::string storedBefore = test::ReadBytes(RegistryPath());
  const std::string listBefore = Command({"--list"}).out;
  const CommandRun set = Command({"--set", "3", "armed=yes", "name=film", "stop=21:00", "start=25:00"});
  EXPECT_EQ(set.exitCode, 1);
  EXPECT_EQ(set.err, "'25:00' is not a valid time.\n");
  EXPECT_EQ(set.out, "");
  EXPECT_TRUE(test::ReadBytes(RegistryPath()) == storedBefore) << "the store was written";
  const CommandRun list = Command({"--list"});
  EXPECT_EQ(list.out, listBefore);
  EXPECT_NE(list.out.find("3\tonce\trecord\tno\tauto\t"), std::string::npos) << list.out;
  // No error box on the desk: the copy reported nothing.
  EXPECT_EQ(StandardError(), stderrBefore);

  const CommandRun unparsed = Command({"--set", "7", "name=film"});
  EXPECT_EQ(unparsed.exitCode, 2);
  EXPECT_NE(unparsed.err.find("usage: planora"), std::string::npos) << unparsed.err;
}

TEST_F(PlanoraCommands, WithNoCopyRunningSetEditsTheStoreAndListReadsItUnchanged) {
  Schedule schedule;
  schedule.Recording(12) = {true, "news", test::At(22, 55), test::At(23, 30), "La 7"};
  Store(schedule, format_);
  const std::string notes = test::ReadBytes(work_ / "memo.txt");

  const CommandRun set = Command({"--set", "3", "armed=yes", "name=film", "start=21:30", "stop=23:00", "channel=RAI1"});
  EXPECT_EQ(set.exitCode, 0) << set.err;
  EXPECT_EQ(set.out, "3\tonce\trecord\tyes\tfilm\t21:30:00\t23:00:00\tRAI1\n");
  EXPECT_EQ(Stored("tempstart3"), TimeText(format_, test::At(21, 30)));
  EXPECT_EQ(Stored("Csceltacanale3"), "RAI1");
  EXPECT_EQ(Stored("nomempg12"), "news");
  EXPECT_EQ(test::ReadBytes(work_ / "memo.txt"), notes);

  const std::string before = test::ReadBytes(RegistryPath());
  const CommandRun list = Command({"--list"});
  EXPECT_EQ(list.exitCode, 0) << list.err;
  EXPECT_EQ(list.err, "");
  EXPECT_NE(list.out.find("3\tonce\trecord\tyes\tfilm\t21:30:00\t23:00:00\tRAI1\n"), std::string::npos) << list.out;
  EXPECT_NE(list.out.find("\noverlap\t3\t12\n"), std::string::npos) << list.out;
  EXPECT_EQ(test::ReadBytes(RegistryPath()), before);

  // A bad field leaves the store as it was.
  EXPECT_EQ(Command({"--set", "3", "stop=23:60"}).exitCode, 1);
  EXPECT_EQ(test::ReadBytes(RegistryPath()), before);
  // And the next start runs the schedule that was set.
  Start();
  ASSERT_TRUE(WaitUntil([&] { return test::FileExists(Socket()); }));
  EXPECT_NE(Command({"--list"}).out.find("3\tonce\trecord\tyes\tfilm\t21:30:00\t23:00:00\tRAI1\n"), std::string::npos);
}

TEST_F(PlanoraCommands, ACopyThatDoesNotAnswerEndsTheCommandWithExitCode1) {
  StartWithAStoredSchedule();
  ASSERT_EQ(kill(pid_, SIGSTOP), 0);
  const CommandRun list = Command({"--list"});
  kill(pid_, SIGCONT);
  EXPECT_EQ(list.exitCode, 1);
  EXPECT_EQ(list.err, "planora does not answer\n");
  EXPECT_EQ(list.out, "");
}

// An answer lost to a full disk is no answer: a script must not read the
// file as the table. Both sizes, since a text longer than the output's buffer
// is written (and lost) before the final flush.
TEST_F(PlanoraCommands, AnAnswerToAFullOutputExitsOne) {
  for (const std::size_t nameBytes : {std::size_t{4}, std::size_t{3 * 65536}}) {
    SCOPED_TRACE(nameBytes);
    Schedule schedule;
    schedule.Recording(3) = {true, std::string(nameBytes, 'x'), test::At(21, 30), test::At(23, 0), "RAI1"};
    Store(schedule, format_);
    pid_t pid = 0;
    Spawn(pid, {}, root_ / "command-err.txt", {"--list"}, "/dev/full");
    EXPECT_EQ(WaitForExit(pid, 20s), 1);
  }
}

// A pipe whose reader has gone (`planora --list | head -0`, a `tee` that
// ended) fails the answer's write like a full disk: exit status 1, never a
// death by SIGPIPE, whose status a script would not take for a failure.
TEST_F(PlanoraCommands, AnAnswerIntoAClosedPipeExitsOne) {
  Schedule schedule;
  schedule.Recording(3) = {true, "film", test::At(21, 30), test::At(23, 0), "RAI1"};
  Store(schedule, format_);
  for (const char* command : {"--list", "--help"}) {
    SCOPED_TRACE(command);
    const test::ClosedPipe closed;
    ASSERT_GE(closed.WriteEnd(), 0);
    pid_t pid = 0;
    Spawn(pid, {}, closed, {command}, closed);
    EXPECT_EQ(WaitForExit(pid, 20s), 1) << "128 + 13: ended by SIGPIPE";
  }
}

TEST_F(PlanoraCommands, HelpAndVersionNeedNoCopyAndPrintOnlyTheirAnswer) {
  const CommandRun help = Command({"-session", "abc", "--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_TRUE(
      help.out.starts_with("usage: planora [--list [--json] | --set SLOT FIELD=VALUE... | --help | --version]\n"));
  EXPECT_EQ(help.err, "");
  const CommandRun version = Command({"--version"});
  EXPECT_EQ(version.out, "planora 1.0.0\n");
  const CommandRun bogus = Command({"--bogus"});
  EXPECT_EQ(bogus.exitCode, 2);
  EXPECT_TRUE(bogus.err.starts_with("planora: unknown option '--bogus'\nusage: planora")) << bogus.err;
  EXPECT_FALSE(fs::exists(root_ / "config"));  // nothing looked for the store
}

// What the user typed and canali.txt holds keeps the list's form: a tab
// adds no field, and no control character reaches the caller's terminal.
TEST_F(PlanoraCommands, ListEscapesEveryTextField) {
  std::ofstream(work_ / "canali.txt") << "RAI1\r\nRete\t4\x1b[31m\r\n";
  Schedule schedule;
  schedule.Recording(3) = {true, "a\\b\x07", test::At(21, 30), test::At(23, 0), "Rete\t4\x1b[31m"};
  schedule.Action(9) = {false, test::At(6, 0), "C:\\run\tit.bat"};
  StartWithAStoredSchedule(schedule);

  const CommandRun list = Command({"--list"});
  EXPECT_EQ(list.exitCode, 0) << list.err;
  EXPECT_NE(list.out.find("3\tonce\trecord\tyes\ta\\\\b\\x07\t21:30:00\t23:00:00\tRete\\t4\\x1b[31m\n"),
            std::string::npos)
      << list.out;
  EXPECT_NE(list.out.find("9\tonce\trun\tno\tC:\\\\run\\tit.bat\t06:00:00\t\t\n"), std::string::npos) << list.out;
  std::istringstream lines(list.out);
  int slotLines = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || !std::isdigit(static_cast<unsigned char>(line[0]))) continue;
    ++slotLines;
    EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 7) << line;
  }
  EXPECT_EQ(slotLines, kSlotCount);
  EXPECT_EQ(std::count_if(list.out.begin(), list.out.end(),
                          [](char c) { return static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n'; }),
            0);
}

// A run file named to forge the outcome words: its history line still
// says that it failed.
TEST_F(PlanoraCommands, AQuoteInARunFileNameCannotForgeItsHistoryLine) {
  const TimeOfDay due = Plus(SystemClock().Now().WholeSecond(), 3);
  if (due.ms < 10'000 || due.ms > 86'380'000) GTEST_SKIP() << "too close to midnight";
  Schedule schedule;
  schedule.Action(8) = {true, due, "x\" started, 0 s late"};
  StartWithAStoredSchedule(schedule);
  std::string history;
  ASSERT_TRUE(WaitUntil([&] {
    history = test::ReadBytesIfAny(HistoryPath());
    return history.find(" slot 8 run-file ") != std::string::npos;
  }));
  const std::string line = history.substr(history.find(" slot 8 run-file "));
  EXPECT_TRUE(line.starts_with(" slot 8 run-file \"x\\\" started, 0 s late\" failed")) << history;
}

// A connection to the running copy's socket, never waiting; -1 when its
// backlog is full.
int Connect(const std::string& socket) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, socket.c_str());
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Callers of the same user that try to hold the running copy's window
// thread, each until `stop`.
enum class Hostile { Dripping, NeverReading, Idle, All };

void Drip(const std::string& socket, const std::atomic<bool>& stop) {
  // One byte every 0.9 s, on a new connection whenever the copy drops one.
  while (!stop) {
    const int fd = Connect(socket);
    while (!stop && fd >= 0 && ::send(fd, "c", 1, MSG_NOSIGNAL) == 1) std::this_thread::sleep_for(900ms);
    if (fd >= 0) ::close(fd);
    std::this_thread::sleep_for(50ms);
  }
}

void NeverRead(const std::string& socket, const std::atomic<bool>& stop) {
  // Asks for the list, whose long names fill more than a socket's buffer,
  // and never reads a byte of it.
  std::vector<int> held;
  while (!stop) {
    const int fd = Connect(socket);
    if (fd >= 0 && ::send(fd, "command\t--list\n", 15, MSG_NOSIGNAL) == 15) held.push_back(fd);
    std::this_thread::sleep_for(300ms);
  }
  for (const int fd : held) ::close(fd);
}

void StayIdle(const std::string& socket, const std::atomic<bool>& stop) {
  std::vector<int> held;
  for (int i = 0; i < 300; ++i) {
    if (const int fd = Connect(socket); fd >= 0) held.push_back(fd);
  }
  while (!stop) std::this_thread::sleep_for(50ms);
  for (const int fd : held) ::close(fd);
}

class PlanoraHostileCallers : public PlanoraCommands, public ::testing::WithParamInterface<Hostile> {};

// A recording due while hostile callers hold connections starts at its
// second, and a normal command is still answered meanwhile.
TEST_P(PlanoraHostileCallers, NeitherDelayARecordingNorKeepACommandUnanswered) {
  // The recording's second, as the epoch's and as the time of day.
  const auto due = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now()) + 6s;
  const time_t dueTime = std::chrono::system_clock::to_time_t(due);
  tm local{};
  localtime_r(&dueTime, &local);
  const TimeOfDay start = TimeOfDay::FromHms(local.tm_hour, local.tm_min, local.tm_sec);
  if (start.ms < 10'000 || start.ms > 86'000'000) GTEST_SKIP() << "too close to midnight";
  Schedule schedule;
  for (const int slot : kRecordingSlots) schedule.Recording(slot).name = std::string(30'000, 'n');
  schedule.Recording(1) = {true, "due", start, Plus(start, 3600), "RAI1"};
  StartWithAStoredSchedule(schedule);

  std::atomic<bool> stop{false};
  std::vector<std::thread> callers;
  const Hostile hostile = GetParam();
  const std::string socket = Socket();
  if (hostile == Hostile::Dripping || hostile == Hostile::All) callers.emplace_back(Drip, socket, std::ref(stop));
  if (hostile == Hostile::NeverReading || hostile == Hostile::All) {
    callers.emplace_back(NeverRead, socket, std::ref(stop));
  }
  if (hostile == Hostile::Idle || hostile == Hostile::All) callers.emplace_back(StayIdle, socket, std::ref(stop));
  std::this_thread::sleep_for(1500ms);

  const CommandRun list = Command({"--list"});
  EXPECT_EQ(list.exitCode, 0) << list.err;
  EXPECT_NE(list.out.find("1\tonce\trecord\tyes\tdue\t"), std::string::npos);

  const bool launched = WaitUntil([&] { return !LaunchLines(log_).empty(); }, 30s);
  stop = true;
  for (std::thread& caller : callers) caller.join();
  ASSERT_TRUE(launched);
  const std::string launch = LaunchLines(log_)[0];
  const long long lateMs =
      (std::stoll(launch.substr(0, launch.find(' '))) - std::chrono::nanoseconds(due.time_since_epoch()).count()) /
      1'000'000;
  std::printf("launch %lld ms after its second\n", lateMs);
  RecordProperty("LaunchLateMs", std::to_string(lateMs));
  std::string history;
  ASSERT_TRUE(WaitUntil([&] {
    history = test::ReadBytesIfAny(HistoryPath());
    return history.find(" slot 1 start ") != std::string::npos;
  }));
  const std::string line = history.substr(history.find(" slot 1 start "));
  EXPECT_NE(line.find(" started\n"), std::string::npos) << history;
  EXPECT_EQ(history.find(" late"), std::string::npos) << history;
  EXPECT_EQ(history.find("gap of"), std::string::npos) << history;
}

std::string HostileName(const ::testing::TestParamInfo<Hostile>& info) {
  constexpr const char* kNames[] = {"Dripping", "NeverReading", "Idle", "All"};
  return kNames[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Each, PlanoraHostileCallers,
                         ::testing::Values(Hostile::Dripping, Hostile::NeverReading, Hostile::Idle, Hostile::All),
                         HostileName);

// A caller told that planora does not answer was told that nothing changed:
// its request, read once the copy goes on, is not carried out.
TEST_F(PlanoraCommands, ARequestWhoseCallerGaveUpIsNotCarriedOut) {
  StartWithAStoredSchedule();
  const std::string before = test::ReadBytes(RegistryPath());
  ASSERT_EQ(kill(pid_, SIGSTOP), 0);
  const CommandRun set = Command({"--set", "1", "name=LATE"});
  ASSERT_EQ(kill(pid_, SIGCONT), 0);
  EXPECT_EQ(set.exitCode, 1);
  EXPECT_EQ(set.err, "planora does not answer\n");
  // Time for the copy to read the request it got while stopped.
  std::this_thread::sleep_for(1500ms);
  EXPECT_EQ(Stored("nomempg1"), "auto");
  EXPECT_TRUE(test::ReadBytes(RegistryPath()) == before) << "the store was written";
  const CommandRun list = Command({"--list"});
  EXPECT_EQ(list.exitCode, 0) << list.err;
  EXPECT_NE(list.out.find("1\tonce\trecord\tno\tauto\t"), std::string::npos) << list.out;
}

}  // namespace
}  // namespace planora
