// The real planora process: a stored schedule due a few seconds ahead, a fake
// viewer one folder up and a fake "spegni" in the working folder. The launches
// must come in their seconds, in tick order, with the exact parameter texts.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "file_bytes.h"
#include "locale_format.h"
#include "own_tmp_posix.h"
#include "planora_process.h"
#include "registry_sqlite.h"
#include "schedule_samples.h"
#include "store.h"
#include "system_clock.h"
#include "system_posix.h"
#include "temp_folder.h"
#include "text_files.h"
#include "time_format.h"
#include "times.h"

// glibc's newlocale keeps the list it builds from LOCPATH and never frees it;
// only a program with LOCPATH set (this test, and planora started by it) meets it.
static constexpr const char* kLocPathLeaks = "leak:__argz_create_sep\nleak:__argz_add_sep\n";
extern "C" const char* __lsan_default_suppressions() { return kLocPathLeaks; }

namespace planora {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::Plus;

struct Launch {
  long long startedNs = 0;
  long pid = 0;
  std::string line;  // name and arguments
};

std::vector<Launch> ReadLaunches(const fs::path& log) {
  std::vector<Launch> launches;
  std::ifstream in(log);
  std::string text;
  while (std::getline(in, text)) {
    std::istringstream fields(text);
    Launch launch;
    fields >> launch.startedNs >> launch.pid;
    std::getline(fields >> std::ws, launch.line);
    launches.push_back(launch);
  }
  // Processes get their pids in the order they are made, counting up to the
  // system's largest pid and then on again from the smallest free one. The
  // time stamps cannot tell that order within a second: a process made first
  // may run later. One test's launches lie far closer together than half the
  // pids' range: counted from half a range below the pid of the earliest
  // stamped launch, their pids rise in launch order, across a wrap too.
  if (launches.empty()) return launches;
  long pidMax = 4'194'304;  // the largest possible
  std::ifstream("/proc/sys/kernel/pid_max") >> pidMax;
  const long earliest = std::min_element(launches.begin(), launches.end(), [](const Launch& a, const Launch& b) {
                          return a.startedNs < b.startedNs;
                        })->pid;
  const auto made = [&](const Launch& launch) { return ((launch.pid - earliest) % pidMax + pidMax * 3 / 2) % pidMax; };
  std::sort(launches.begin(), launches.end(), [&](const Launch& a, const Launch& b) { return made(a) < made(b); });
  return launches;
}

// Waits (at most 20 s) until the fake programs have made `count` launches,
// then a second past the last of them, so that a launch made twice would be
// seen; the launches then made.
std::vector<Launch> WaitForLaunches(const fs::path& log, std::size_t count) {
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  std::vector<Launch> launches;
  while ((launches = ReadLaunches(log)).size() < count && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(100ms);
  }
  long long lastNs = 0;
  for (const Launch& launch : launches) lastNs = std::max(lastNs, launch.startedNs);
  if (lastNs > 0)
    std::this_thread::sleep_until(std::chrono::system_clock::time_point(std::chrono::nanoseconds(lastNs)) + 1s);
  return ReadLaunches(log);
}

// Local time of day of a moment since the epoch, to the second.
TimeOfDay LocalSecond(long long ns) {
  const time_t seconds = static_cast<time_t>(ns / 1'000'000'000LL);
  tm local{};
  localtime_r(&seconds, &local);
  return TimeOfDay::FromHms(local.tm_hour, local.tm_min, local.tm_sec);
}

class PlanoraProcess : public test::PlanoraProcessTest {
 protected:
  // Starts the program under the locale `name`, found in `localePath`.
  void StartInLocale(const std::string& name, const fs::path& localePath) {
    // glibc keeps the list it builds from LOCPATH for the program's life.
    const fs::path suppressions = root_ / "lsan.supp";
    test::WriteBytes(suppressions, kLocPathLeaks);
    Start({"LC_ALL=" + name, "LOCPATH=" + localePath.string(), "LSAN_OPTIONS=suppressions=" + suppressions.string()});
  }

  // Waits until start-up has loaded a stored schedule that arms a recording:
  // the first tick after the load writes its wake time into the next-wake
  // file (before the load every slot is disarmed, and the file stays empty).
  // Whether it came in time.
  // Slot 3 armed for an hour that starts two hours from now: a wake time to
  // write, and nothing due while the test runs, whatever the time of day.
  static RecordingSlot RecordingInTwoHours() {
    SystemClock clock;
    const TimeOfDay start = Plus(clock.Now().WholeSecond(), 2 * 3600);
    return {true, "film", start, Plus(start, 3600), "RAI1"};
  }

  bool WaitForTheLoadedWakeTime() const {
    const fs::path nextWake = root_ / "state" / "planora" / "next-wake";
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (test::ReadBytesIfAny(nextWake).empty()) {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(50ms);
    }
    return true;
  }

  // Waits until the store holds `text` as `value`; the text it holds then.
  std::string WaitForStored(const std::string& value, const std::string& text) const {
    std::string stored;
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while ((stored = SqliteRegistry(RegistryPath()).ReadStoredText(kStoreKey, value, "")) != text &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(50ms);
    }
    return stored;
  }
};

TEST_F(PlanoraProcess, FiresTheStoredScheduleAndSavesOnSigterm) {
  const TimeFormat format = ReadLocaleTimeFormat("C");
  SystemClock clock;
  const DateTime now = clock.NowDateTime();
  // Far enough ahead for the program to start, and clear of midnight.
  const TimeOfDay base = Plus(now.time.WholeSecond(), 6);
  if (base.ms < 10'000 || base.ms > 86'390'000) GTEST_SKIP() << "too close to midnight";

  Schedule schedule;
  schedule.Recording(3) = {true, "film", base, Plus(base, 2), "RAI1"};   // one-shot
  schedule.Recording(11) = {true, "auto", base, Plus(base, 1), "La 7"};  // daily
  schedule.Action(7) = {true, Plus(base, 1), ""};                        // shut-down
  Store(schedule, format);

  Start();
  const std::vector<Launch> launches = WaitForLaunches(log_, 5);
  const std::string stamp = [&] {
    std::string text = DateTimeText(format, {now.date, base});
    std::replace(text.begin(), text.end(), '/', '-');
    return text;
  }();
  const struct {
    int second;
    std::string line;
  } expected[] = {
      {0, "Vidmora.exe [/Minimize] [/CH:RAI1] [/StartRecord:film__" + stamp + ".mpg]"},
      {0, "Vidmora.exe [/Minimize] [/CH:La 7] [/StartRecord]"},
      {1, "Vidmora.exe [/StopRecord] [/Exit]"},
      {1, "spegni [20] [s]"},
      {2, "Vidmora.exe [/StopRecord] [/Exit]"},
  };
  ASSERT_EQ(launches.size(), std::size(expected));
  for (std::size_t i = 0; i < launches.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(launches[i].line, expected[i].line);
    EXPECT_EQ(LocalSecond(launches[i].startedNs), Plus(base, expected[i].second));
  }

  // Slot 3 is disarmed and saved just after its stop's launch.
  EXPECT_EQ(WaitForStored("attivazione3", "0"), "0");
  EXPECT_EQ(SqliteRegistry(RegistryPath()).ReadStoredText(kStoreKey, "attivazione11", ""), "-1");

  // SIGTERM: the program saves before it ends (the notes file comes back).
  fs::remove(work_ / "memo.txt");
  ASSERT_EQ(kill(pid_, SIGTERM), 0);
  EXPECT_EQ(WaitForExit(15s), 0);
  EXPECT_TRUE(fs::exists(work_ / "memo.txt"));
}

// A start whose load fails holds a schedule that the user never saw whole: the
// session's end must not write it over the stored one.
TEST_F(PlanoraProcess, SigtermAfterAFailedLoadLeavesEveryStoredValueAsItWas) {
  const TimeFormat format = ReadLocaleTimeFormat("C");
  Schedule schedule;
  schedule.Recording(3) = {true, "film", TimeOfDay::FromHms(22, 0, 0), TimeOfDay::FromHms(23, 0, 0), "RAI1"};
  std::map<std::string, std::string> stored;
  Store(schedule, format);
  {
    SqliteRegistry registry(RegistryPath());
    registry.WriteStoredText(kStoreKey, "tempstart1", "21.30.00");  // not a time under ":"
    for (const StoredRow& row : StoredRows()) {
      stored[std::string(row.valueName)] = registry.ReadStoredText(kStoreKey, row.valueName, "<absent>");
    }
  }
  const auto memoBefore = fs::last_write_time(work_ / "memo.txt");

  Start();
  // The load's error box waits on the offscreen screen, and says so on standard error.
  ASSERT_TRUE(WaitForStandardError("VIDMORA SCHEDULER: '21.30.00' is not a valid time.\n")) << StandardError();
  ASSERT_EQ(kill(pid_, SIGTERM), 0);
  EXPECT_EQ(WaitForExit(15s), 0);

  SqliteRegistry registry(RegistryPath());
  for (const auto& [name, text] : stored) {
    EXPECT_EQ(registry.ReadStoredText(kStoreKey, name, "<absent>"), text) << name;
  }
  EXPECT_EQ(fs::last_write_time(work_ / "memo.txt"), memoBefore);
}

// Notes the user never touched stay exactly as the file holds them, also
// what the notes box cannot show: a zero byte and what follows it, line
// breaks other than CR LF.
TEST_F(PlanoraProcess, SigtermLeavesUntouchedNotesByteForByte) {
  const TimeFormat format = ReadLocaleTimeFormat("C");
  Schedule schedule;
  schedule.Recording(3) = RecordingInTwoHours();
  Store(schedule, format);
  {
    // Stored as another program may store it; the save writes "-1", which
    // shows that the session's end did save.
    SqliteRegistry registry(RegistryPath());
    registry.WriteStoredText(kStoreKey, "attivazione3", "1");
  }
  const char raw[] = "first part\r\n\0second part\nLF only\rCR only";
  const std::string notes(raw, sizeof raw - 1);
  test::WriteBytes((work_ / "memo.txt").string(), notes);

  Start();
  ASSERT_TRUE(WaitForTheLoadedWakeTime()) << StandardError();
  ASSERT_EQ(kill(pid_, SIGTERM), 0);
  EXPECT_EQ(WaitForExit(15s), 0);

  SqliteRegistry registry(RegistryPath());
  ASSERT_EQ(registry.ReadStoredText(kStoreKey, "attivazione3", "<absent>"), "-1") << StandardError();
  EXPECT_EQ(test::ReadBytes((work_ / "memo.txt").string()), notes);
}

// The notes that planora makes at the session's end and its next-wake file
// are the user's alone, whatever umask it runs under (0 shows that it sets
// the mode itself).
TEST_F(PlanoraProcess, TheNotesItCreatesAndItsNextWakeFileAreTheUsersAlone) {
  Schedule schedule;
  schedule.Recording(3) = RecordingInTwoHours();
  Store(schedule, ReadLocaleTimeFormat("C"));
  fs::remove(work_ / "memo.txt");

  const mode_t mask = ::umask(0);  // planora inherits it
  Start();
  ::umask(mask);
  ASSERT_TRUE(WaitForTheLoadedWakeTime()) << StandardError();
  ASSERT_EQ(kill(pid_, SIGTERM), 0);
  EXPECT_EQ(WaitForExit(15s), 0);

  ASSERT_TRUE(fs::exists(work_ / "memo.txt")) << StandardError();
  EXPECT_EQ(test::Mode((work_ / "memo.txt").string()) & 0777, 0600u);
  EXPECT_EQ(test::Mode((root_ / "state" / "planora" / "next-wake").string()) & 0777, 0600u);
}

// Another program holds the store under an exclusive lock while planora
// starts: the load fails with the reason instead of taking the defaults, and
// once the lock is gone a later load picks the schedule up by itself, so the
// save at SIGTERM writes the user's values back, never the defaults.
TEST_F(PlanoraProcess, AStoreHeldAtStartIsLoadedOnceFreeAndNeverOverwrittenWithDefaults) {
  const TimeFormat format = ReadLocaleTimeFormat("C");
  Schedule schedule;
  schedule.Recording(3) = RecordingInTwoHours();
  Store(schedule, format);
  {
    SqliteRegistry registry(RegistryPath());
    registry.WriteStoredText(kStoreKey, "attivazione3", "1");  // the save at the end writes "-1"
  }
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open(RegistryPath().c_str(), &holder), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(holder, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE", nullptr, nullptr, nullptr),
            SQLITE_OK);

  Start();
  const std::string refused =
      "VIDMORA SCHEDULER: Cannot read the schedule store " + RegistryPath() + ": database is locked.\n";
  const bool said = WaitForStandardError(refused);
  sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(holder);
  ASSERT_TRUE(said) << StandardError();

  // Loaded at last: the armed recording gives the computer a wake time.
  const fs::path nextWake = root_ / "state" / "planora" / "next-wake";
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (test::ReadBytesIfAny(nextWake).empty() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(100ms);
  }
  ASSERT_FALSE(test::ReadBytesIfAny(nextWake).empty()) << StandardError();
  ASSERT_EQ(kill(pid_, SIGTERM), 0);
  EXPECT_EQ(WaitForExit(15s), 0);

  SqliteRegistry registry(RegistryPath());
  EXPECT_EQ(registry.ReadStoredText(kStoreKey, "attivazione3", "<absent>"), "-1") << StandardError();
  EXPECT_EQ(registry.ReadStoredText(kStoreKey, "nomempg3", "<absent>"), "film");
}

// A FIFO in place of a side file would hold the start in open() for ever, out
// of SIGTERM's reach: each is refused at once with its reason.
TEST_F(PlanoraProcess, FifosAsSideFilesAreRefusedAndSigtermStillEndsIt) {
  fs::remove(work_ / "canali.txt");
  ASSERT_EQ(mkfifo((work_ / "canali.txt").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo((work_ / "memo.txt").c_str(), 0600), 0);
  Start();
  const std::string expected = "VIDMORA SCHEDULER: Cannot open file memo.txt: not a regular file.\n";
  WaitForStandardError(expected);
  ASSERT_EQ(kill(pid_, SIGTERM), 0);
  EXPECT_EQ(WaitForExit(15s), 0);
  const std::string said = StandardError();
  EXPECT_NE(said.find(expected), std::string::npos) << said;
  EXPECT_NE(said.find("Cannot open file canali.txt: not a regular file"), std::string::npos) << said;
}

// Under a file-size limit a write past it fails (EFBIG) rather than killing
// the program with SIGXFSZ at the save before a recording: the recording
// starts, the failure is told, and no temporary notes file is left.
TEST_F(PlanoraProcess, AFileSizeLimitFailsTheSaveButNotTheRecording) {
  const TimeFormat format = ReadLocaleTimeFormat("C");
  SystemClock clock;
  const TimeOfDay base = Plus(clock.Now().WholeSecond(), 5);
  if (base.ms < 10'000 || base.ms > 86'390'000) GTEST_SKIP() << "too close to midnight";
  Schedule schedule;
  schedule.Recording(3) = {true, "auto", base, Plus(base, 3600), "RAI1"};
  Store(schedule, format);
  test::WriteBytes(work_ / "memo.txt", std::string(128 * 1024, 'n'));

  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit limited = saved;
  limited.rlim_cur = 64 * 1024;  // room for the store and its shared memory, not for the notes below
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  Start();
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
  ASSERT_TRUE(WaitForTheLoadedWakeTime()) << StandardError();
  // Notes that must be written anew at the save before the start, and
  // cannot be: they are larger than the limit.
  fs::remove(work_ / "memo.txt");

  ASSERT_EQ(WaitForLaunches(log_, 1).size(), 1u) << StandardError();
  EXPECT_EQ(WaitForExit(1s), -1) << "planora ended: " << StandardError();
  const std::string history = test::ReadBytesIfAny(HistoryPath());
  EXPECT_NE(history.find("slot 3 start"), std::string::npos) << history;
  for (const auto& entry : fs::directory_iterator(work_)) {
    EXPECT_FALSE(entry.path().filename().string().starts_with(".memo.txt.")) << entry.path();
  }
}

// A terminal's `planora 2>&1 | tee log` whose tee has ended, a session
// manager's log pipe that nobody reads: each message into it is lost, and
// the schedule goes on. It writes before the recording (the viewer missing at
// start-up, supplied in time for the recording's second) and after it (the
// box of a save that fails once the recording runs), and is still running.
TEST_F(PlanoraProcess, OutputsIntoAClosedPipeLoseTheirMessagesButNotTheRecording) {
  const TimeFormat format = ReadLocaleTimeFormat("C");
  SystemClock clock;
  // Start-up says that the viewer is missing before this second.
  const DateTime now = clock.NowDateTime();
  const TimeOfDay base = Plus(now.time.WholeSecond(), 8);
  if (base.ms < 10'000 || base.ms > 86'390'000) GTEST_SKIP() << "too close to midnight";
  std::string stamp = DateTimeText(format, {now.date, base});
  std::replace(stamp.begin(), stamp.end(), '/', '-');
  Schedule schedule;
  schedule.Recording(3) = {true, "film", base, Plus(base, 3), "RAI1"};  // one-shot: disarmed and saved at its stop
  Store(schedule, format);
  fs::remove(root_ / "Vidmora.exe");

  const test::ClosedPipe closed;
  ASSERT_GE(closed.WriteEnd(), 0);
  StartWithOutputsInto(closed);
  ASSERT_GT(pid_, 0);
  // The first tick after the load comes after start-up's message.
  const bool loaded = WaitForTheLoadedWakeTime();
  ASSERT_TRUE(loaded) << "planora ended: " << WaitForExit(1s);
  const std::string history = test::ReadBytesIfAny(HistoryPath());
  ASSERT_NE(history.find("viewer \"../Vidmora.exe\" not found"), std::string::npos) << history;

  // The viewer comes whole, in one rename: a file still being written
  // cannot be started (ETXTBSY).
  fs::copy_file(PLANORA_FAKE_VIEWER, root_ / ".Vidmora.exe.part");
  fs::rename(root_ / ".Vidmora.exe.part", root_ / "Vidmora.exe");
  ASSERT_LT(clock.Now().ms, base.ms) << "start-up took past the recording's second";

  ASSERT_TRUE(test::WaitUntil([&] { return !ReadLaunches(log_).empty(); })) << "planora ended: " << WaitForExit(1s);
  // A folder in place of the notes: each save from here on fails, and its box is echoed on standard error.
  fs::remove(work_ / "memo.txt");
  fs::create_directory(work_ / "memo.txt");
  ASSERT_TRUE(test::WaitUntil([&] { return ReadLaunches(log_).size() >= 2; })) << "planora ended: " << WaitForExit(1s);

  // Its answer comes after the tick that stopped the recording has ended.
  pid_t list = 0;
  Spawn(list, {}, root_ / "list-err.txt", {"--list"}, root_ / "list-out.txt");
  EXPECT_EQ(WaitForExit(list, 20s), 0) << StandardError(root_ / "list-err.txt");
  int status = 0;
  EXPECT_EQ(waitpid(pid_, &status, WNOHANG), 0) << "planora ended with status " << status;

  const std::vector<Launch> launches = ReadLaunches(log_);
  ASSERT_EQ(launches.size(), 2u);
  EXPECT_EQ(launches[0].line, "Vidmora.exe [/Minimize] [/CH:RAI1] [/StartRecord:film__" + stamp + ".mpg]");
  EXPECT_EQ(LocalSecond(launches[0].startedNs), base);
  EXPECT_EQ(launches[1].line, "Vidmora.exe [/StopRecord] [/Exit]");
}

// Without a screen the error box reaches nobody: each error is also told on
// standard error, and the toolkit's notes about the missing screen are not.
TEST_F(PlanoraProcess, WithoutAScreenErrorsGoToStandardError) {
  // The toolkit's note about a missing XDG_RUNTIME_DIR comes only without
  // one: the start runs so in a /tmp of its own where it can have one.
  test::OwnTmp tmp(root_, {&pid_});
  fs::remove(work_ / "canali.txt");  // the box that start-up raises
  if (tmp.made()) {
    Start({"XDG_RUNTIME_DIR"});
  } else {
    Start();
  }
  // Never kill(0, ...): that would end the whole process group, ctest too.
  ASSERT_GT(pid_, 0) << "planora did not start";
  const std::string expected = "VIDMORA SCHEDULER: Cannot open file canali.txt.\n";
  WaitForStandardError(expected);
  ASSERT_EQ(kill(pid_, SIGTERM), 0);
  EXPECT_EQ(WaitForExit(15s), 0);
  const std::string said = StandardError();
  EXPECT_NE(said.find(expected), std::string::npos) << said;
  EXPECT_EQ(said.find("XDG_RUNTIME_DIR"), std::string::npos) << said;
  EXPECT_EQ(said.find("propagateSizeHints"), std::string::npos) << said;
}

// A first start, with nothing stored, is a new schedule: no box, one line of
// history that says where the store is, and the session's end stores it, so
// that the next start loads it without a word.
TEST_F(PlanoraProcess, AFirstStartIsANewScheduleThatTheSessionsEndStores) {
  Start();
  ASSERT_GT(pid_, 0) << "planora did not start";
  const std::string said = "no schedule was stored at \"" + RegistryPath() + "\": planora starts with a new one";
  ASSERT_TRUE(test::WaitUntil([&] { return test::ReadBytesIfAny(HistoryPath()).find(said) != std::string::npos; }))
      << test::ReadBytesIfAny(HistoryPath());
  ASSERT_EQ(kill(pid_, SIGTERM), 0);
  EXPECT_EQ(WaitForExit(15s), 0);
  EXPECT_EQ(StandardError().find("VIDMORA SCHEDULER"), std::string::npos) << StandardError();
  {
    SqliteRegistry registry(RegistryPath());
    EXPECT_EQ(registry.ReadStoredText(kStoreKey, "nomempg1", "(absent)"), "auto");
    EXPECT_EQ(registry.ReadStoredText(kStoreKey, "Csceltacanale1", "(absent)"), "SKYCinema 1");
    EXPECT_EQ(registry.ReadStoredText(kStoreKey, "Edit1", "(absent)"), "click.aut");
    EXPECT_EQ(registry.ReadStoredText(kStoreKey, "tempstop14", "(absent)"), "00:00:00");
    EXPECT_EQ(registry.ReadStoredText(kStoreKey, "attivazione7", "(absent)"), "0");
  }

  Start();
  ASSERT_TRUE(test::WaitUntil([&] { return test::FileExists(Socket()); }));
  ASSERT_EQ(kill(pid_, SIGTERM), 0);
  EXPECT_EQ(WaitForExit(15s), 0);
  const std::string history = test::ReadBytesIfAny(HistoryPath());
  EXPECT_EQ(history.find(said), history.rfind(said)) << history;  // said by the first start alone
  EXPECT_EQ(StandardError().find("VIDMORA SCHEDULER"), std::string::npos) << StandardError();
}

// Under a 12-hour locale whose AM text is empty, morning times carry no
// marker: they must load as the morning and be saved back unchanged.
TEST_F(PlanoraProcess, TimesUnderALocaleWithAnEmptyAmTextSurviveALoadAndASave) {
  const fs::path locales = root_ / "locales";
  const std::string name = "en_US_empty_am.UTF-8";
  fs::create_directories(locales);
  test::RunAndWait({"localedef", "-i", PLANORA_EMPTY_AM_LOCALE, "-f", "UTF-8", (locales / name).string()});
  ASSERT_TRUE(fs::exists(locales / name / "LC_TIME")) << "localedef failed (needs the locales package)";
  setenv("LOCPATH", locales.c_str(), 1);
  const TimeFormat format = ReadLocaleTimeFormat(name);
  unsetenv("LOCPATH");
  ASSERT_TRUE(format.twelveHour);
  ASSERT_EQ(format.amText, "");

  Schedule schedule;
  schedule.Recording(3) = {true, "film", TimeOfDay::FromHms(0, 30, 0), TimeOfDay::FromHms(12, 30, 0), "RAI1"};
  schedule.Recording(11) = {true, "auto", TimeOfDay::FromHms(11, 0, 0), TimeOfDay::FromHms(23, 15, 0), "La 7"};
  Store(schedule, format);
  std::map<std::string, std::string> stored;
  {
    SqliteRegistry registry(RegistryPath());
    for (const StoredRow& row : StoredRows()) {
      stored[std::string(row.valueName)] = registry.ReadStoredText(kStoreKey, row.valueName, "<absent>");
    }
  }
  ASSERT_EQ(stored.at("tempstart3"), "12:30:00");  // half past midnight, unmarked

  StartInLocale(name, locales);
  ASSERT_TRUE(WaitForTheLoadedWakeTime()) << StandardError();
  fs::remove(work_ / "memo.txt");
  ASSERT_EQ(kill(pid_, SIGTERM), 0);
  EXPECT_EQ(WaitForExit(15s), 0);
  ASSERT_TRUE(fs::exists(work_ / "memo.txt")) << "no save at the end: " << StandardError();

  SqliteRegistry registry(RegistryPath());
  for (const auto& [value, text] : stored) {
    EXPECT_EQ(registry.ReadStoredText(kStoreKey, value, "<absent>"), text) << value;
  }
}

}  // namespace
}  // namespace planora
