// The registry file itself: its format, its rules of case and type, its
// modes, and its behaviour with other connections and processes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "failure.h"
#include "file_bytes.h"
#include "model_fields.h"
#include "registry_sqlite.h"
#include "store.h"
#include "system_posix.h"
#include "temp_folder.h"
#include "text_files.h"

namespace planora {
namespace {

using namespace test;
using namespace std::string_literals;

class RegistryFile : public testing::Test {
 protected:
  std::string Read(std::string_view name, std::string_view key = kStoreKey) {
    return registry.ReadStoredText(key, name, "(absent)");
  }
  void Write(std::string_view name, std::string_view text) { registry.WriteStoredText(kStoreKey, name, text); }
  std::string Query(const std::string& sql) { return Sql(file, sql); }

  TempFolder folder;
  std::string file = folder / "config/planora/registry.sqlite3";
  SqliteRegistry registry{file};
};

TEST_F(RegistryFile, StoresTextValuesUnderTheKeyAndTheKeysAboveIt) {
  Write("nomempg1", "film \\ \"x\"");
  Write("Csceltacanale1", "");
  EXPECT_EQ(Query("SELECT group_concat(path, '|') FROM (SELECT path FROM keys ORDER BY path)"),
            "Software|Software\\orvelia");
  EXPECT_EQ(Query("SELECT key || '|' || type || '|' || typeof(data) || '|' || hex(data) FROM \"values\" "
                  "WHERE name = 'nomempg1'"),
            "Software\\orvelia|1|blob|66696C6D205C20227822");
  EXPECT_EQ(Query("SELECT typeof(data) || length(data) FROM \"values\" WHERE name = 'Csceltacanale1'"), "blob0");
  EXPECT_EQ(Read("Csceltacanale1"), "");  // empty, not the default
  EXPECT_EQ(Read("nomempg1"), "film \\ \"x\"");
  EXPECT_EQ(Query("PRAGMA journal_mode"), "wal");
  EXPECT_EQ(Query("PRAGMA integrity_check"), "ok");
}

TEST_F(RegistryFile, KeyPathsAndNamesIgnoreAsciiCaseAndOuterBackslashes) {
  Write("NomeMpg1", "first");
  registry.WriteStoredText("\\SOFTWARE\\Orvelia", "nomempg1", "second");
  EXPECT_EQ(Query("SELECT count(*) FROM \"values\""), "1");
  EXPECT_EQ(Query("SELECT count(*) FROM keys"), "2");
  EXPECT_EQ(Query("SELECT name FROM \"values\""), "NomeMpg1");  // keeps its first spelling
  for (const char* key : {"Software\\orvelia\\", "software\\ORVELIA", "\\Software\\orvelia\\\\"}) {
    EXPECT_EQ(Read("NOMEMPG1", key), "second") << key;
  }
  EXPECT_EQ(Read("nomempg1", "Software"), "(absent)");
  EXPECT_EQ(Read("nomempg1", "Software\\orvelia\\other"), "(absent)");
  EXPECT_EQ(Read("nomempg1\xe9"), "(absent)");
}

TEST_F(RegistryFile, ReadsTextKindsAndRefusesTheOthers) {
  Write("nomempg1", "x");
  const struct {
    int type;
    const char* data;
    const char* read;  // nullptr: Invalid data type
  } cases[] = {
      {1, "X'6162'", "ab"},
      {1, "X'610062'", "a"},  // up to a first zero byte
      {1, "X''", ""},
      {1, "'as text'", "as text"},
      {2, "'%HOME%\\x'", "%HOME%\\x"},  // read unexpanded
      {0, "X''", nullptr},
      {3, "X'6162'", nullptr},
      {4, "X'01000000'", nullptr},
      {7, "X'610000'", nullptr},
      {11, "X'0100000000000000'", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + " " + c.data);
    Query("UPDATE \"values\" SET type = "s + std::to_string(c.type) + ", data = " + c.data);
    EXPECT_EQ(FailureOf([&] { EXPECT_EQ(Read("nomempg1"), c.read); }),
              c.read != nullptr ? "(no failure)" : "Invalid data type for 'nomempg1'");
  }
  Write("nomempg1", "text again");  // replaces a value of any type
  EXPECT_EQ(Query("SELECT type FROM \"values\""), "1");
  EXPECT_EQ(Read("nomempg1"), "text again");
}

TEST_F(RegistryFile, NothingToOpenReadsAsAnAbsentKey) {
  EXPECT_EQ(Read("nomempg1"), "(absent)");
  EXPECT_FALSE(FileExists(folder / "config"));  // reads make nothing

  ASSERT_EQ(::mkdir((folder / "config").c_str(), 0700), 0);
  ASSERT_EQ(::mkdir((folder / "config/planora").c_str(), 0700), 0);
  WriteBytes(file, "");  // no tables yet
  EXPECT_EQ(Read("nomempg1"), "(absent)");
}

// Whether the store holds a schedule: any of its values, of any type and
// any text (an empty one, or one that reads as a fallback, included), under
// the schedule's key; never another key's or another name's. A store that
// cannot be read says why instead of answering.
TEST_F(RegistryFile, HoldsAScheduleWithAnyOfItsValues) {
  EXPECT_FALSE(StoreHoldsSchedule(registry));  // no file
  EXPECT_FALSE(FileExists(folder / "config"));
  registry.WriteStoredText("Software\\other", "nomempg1", "film");
  registry.WriteStoredText(kStoreKey, "nomempg15", "film");
  EXPECT_FALSE(StoreHoldsSchedule(registry));

  const struct {
    const char* set;
    const char* what;
  } cases[] = {
      {"data = ''", "an empty text"},
      {"data = x'01'", "a text that is one of the fallbacks"},
      {"data = 'attivazione14'", "a text that is its own name"},
      {"type = 4, data = 7", "a number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Query("DELETE FROM \"values\"");
    Write("attivazione14", "x");
    Query("UPDATE \"values\" SET "s + c.set);
    EXPECT_TRUE(StoreHoldsSchedule(registry));
  }

  Query("DELETE FROM \"values\"");
  EXPECT_FALSE(StoreHoldsSchedule(registry));  // the key alone is no schedule
  ::unlink((file + "-wal").c_str());
  ::unlink((file + "-shm").c_str());
  WriteBytes(file, std::string(4096, 'x'));
  SqliteRegistry garbage(file);
  EXPECT_EQ(FailureOf([&] { StoreHoldsSchedule(garbage); }),
            "Cannot read the schedule store " + file + ": file is not a database");
}

// A store that is there but cannot be read fails the read with the reason,
// never reads as absent: its defaults would be saved over the user's values.
TEST_F(RegistryFile, AStoreThatCannotBeReadFailsWithItsReason) {
  SqliteRegistry(file).WriteStoredText(kStoreKey, "nomempg1", "film");  // closed again: nobody else has it open
  SqliteRegistry impatient(file, std::chrono::milliseconds(50));
  {
    // Another program holds the file under an exclusive lock.
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &holder), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE", nullptr, nullptr, nullptr),
              SQLITE_OK);
    const std::string failure = FailureOf([&] { impatient.ReadStoredText(kStoreKey, "nomempg1", "nomempg1"); });
    EXPECT_EQ(failure, "Cannot read the schedule store " + file + ": database is locked");
    sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
  }
  EXPECT_EQ(impatient.ReadStoredText(kStoreKey, "nomempg1", ""), "film");  // once the lock is gone

  ::unlink((file + "-wal").c_str());
  ::unlink((file + "-shm").c_str());
  WriteBytes(file, std::string(4096, 'x'));  // not a database
  SqliteRegistry garbage(file);
  EXPECT_EQ(FailureOf([&] { garbage.ReadStoredText(kStoreKey, "nomempg1", "dflt"); }),
            "Cannot read the schedule store " + file + ": file is not a database");
  EXPECT_EQ(FailureOf([&] { garbage.WriteStoredText(kStoreKey, "nomempg1", "x"); }),
            "Failed to create key Software\\orvelia\\");
}

TEST_F(RegistryFile, MakesAPrivateFolderAndFile) {
  const mode_t old = ::umask(0);
  Write("nomempg1", "x");
  ::umask(old);
  EXPECT_EQ(Mode(folder / "config"), 0700u);
  EXPECT_EQ(Mode(folder / "config/planora"), 0700u);
  EXPECT_EQ(Mode(file), 0600u);
  EXPECT_EQ(Mode(file + "-wal"), 0600u);
  EXPECT_EQ(Mode(file + "-shm"), 0600u);
}

TEST_F(RegistryFile, EveryCallSeesTheOtherWritersLatestValue) {
  Write("nomempg1", "mine");
  SqliteRegistry other(file);
  EXPECT_EQ(other.ReadStoredText(kStoreKey, "nomempg1", ""), "mine");
  other.WriteStoredText(kStoreKey, "nomempg1", "theirs");
  EXPECT_EQ(Read("nomempg1"), "theirs");
  Write("nomempg1", "mine again");
  EXPECT_EQ(other.ReadStoredText(kStoreKey, "nomempg1", ""), "mine again");

  // A file deleted and made anew by someone else is the one read and written.
  ASSERT_EQ(::unlink(file.c_str()), 0);
  ::unlink((file + "-wal").c_str());
  ::unlink((file + "-shm").c_str());
  {
    SqliteRegistry fresh(file);
    fresh.WriteStoredText(kStoreKey, "nomempg2", "new file");
  }
  EXPECT_EQ(Read("nomempg1"), "(absent)");
  EXPECT_EQ(Read("nomempg2"), "new file");
  Write("nomempg3", "written to the new file");
  EXPECT_EQ(Query("SELECT data FROM \"values\" WHERE name = 'nomempg3'"), "written to the new file");
}

// A load reads one snapshot: a save by another program in the middle of it
// shows only in the next load, never half in this one.
TEST_F(RegistryFile, ReadsBetweenBeginAndEndSeeOneSnapshot) {
  Write("nomempg1", "first");
  Write("nomempg2", "first");
  SqliteRegistry other(file);
  registry.BeginRead();
  EXPECT_EQ(Read("nomempg1"), "first");
  other.WriteStoredTexts(kStoreKey, {{"nomempg1", "second"}, {"nomempg2", "second"}});
  EXPECT_EQ(Read("nomempg2"), "first");
  registry.EndRead();
  EXPECT_EQ(Read("nomempg1"), "second");
  EXPECT_EQ(Read("nomempg2"), "second");
  registry.EndRead();          // nothing to end: harmless
  Write("nomempg1", "third");  // and writes work again
  EXPECT_EQ(other.ReadStoredText(kStoreKey, "nomempg1", ""), "third");
}

// A store whose folder cannot be written (a read-only folder, a full disk)
// still loads: SQLite cannot make the log's shared memory beside it, so it is
// read as an unchanging file. Its writes fail as before.
TEST_F(RegistryFile, AStoreInAFolderThatCannotBeWrittenStillReads) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to hand the folder to another user";
  SqliteRegistry(file).WriteStoredText(kStoreKey, "nomempg1", "film");
  const std::string store = folder / "config/planora";
  for (const std::string& path : {store, file}) ASSERT_EQ(::chown(path.c_str(), kNobody, kNobody), 0);
  ASSERT_EQ(::chmod(store.c_str(), 0555), 0);
  ASSERT_EQ(::chmod(folder.path().c_str(), 0755), 0);
  ASSERT_EQ(::chmod((folder / "config").c_str(), 0755), 0);
  const std::string message = RunUnprivileged([&] {
    SqliteRegistry registry(file);
    const std::string read = registry.ReadStoredText(kStoreKey, "nomempg1", "(absent)");
    if (read != "film") throw std::runtime_error("read " + read);
    registry.WriteStoredText(kStoreKey, "nomempg1", "other");
  });
  EXPECT_EQ(message, "Failed to create key Software\\orvelia\\");
}

TEST_F(RegistryFile, WriteFailsWhenAnotherWriterHoldsTheFileTooLong) {
  Write("nomempg1", "before");
  SqliteRegistry impatient(file, std::chrono::milliseconds(50));
  {
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &holder), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(FailureOf([&] { impatient.WriteStoredText(kStoreKey, "nomempg1", "during"); }),
              "Failed to create key Software\\orvelia\\");
    EXPECT_EQ(impatient.ReadStoredText(kStoreKey, "nomempg1", ""), "before");  // readers do not wait
    sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
  }
  impatient.WriteStoredText(kStoreKey, "nomempg1", "after");
  EXPECT_EQ(Read("nomempg1"), "after");
}

std::int64_t FileSize(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? info.st_size : -1;
}

// Writes leave the log to grow, past where SQLite would checkpoint on its own,
// up to the cap and never beyond; a checkpoint empties it, and what the log
// held is in the main file.
TEST_F(RegistryFile, WritesLeaveTheLogBelowItsCapAndACheckpointEmptiesIt) {
  const std::string log = file + "-wal";
  std::int64_t largest = 0;
  int i = 0;
  // Until the write that took the log to the cap has emptied it.
  for (std::int64_t previous = 0; i < 100'000; ++i) {
    Write("nomempg" + std::to_string(i % 12 + 3), "value " + std::to_string(i));
    const std::int64_t size = FileSize(log);
    largest = std::max(largest, size);
    if (size < previous) break;
    previous = size;
  }
  EXPECT_LT(largest, SqliteRegistry::kDefaultLogCapBytes);
  EXPECT_GT(largest, SqliteRegistry::kDefaultLogCapBytes * 3 / 4);  // SQLite on its own starts over at 4 MiB
  EXPECT_LT(FileSize(log), largest / 4);

  // Emptied but for one page, with which the log starts afresh.
  const std::int64_t onePage = 32 + 24 + std::stoll(Query("PRAGMA page_size"));
  Write("nomempg1", "last");
  ASSERT_GT(FileSize(log), onePage);
  registry.Checkpoint();
  EXPECT_EQ(FileSize(log), onePage);
  registry.Checkpoint();  // nothing left to do
  EXPECT_EQ(FileSize(log), onePage);
  EXPECT_EQ(Query("PRAGMA user_version"), "0");
  Write("nomempg2", "after the checkpoint");

  ASSERT_EQ(Sql(file, "PRAGMA integrity_check"), "ok");
  SqliteRegistry reopened(file);
  EXPECT_EQ(reopened.ReadStoredText(kStoreKey, "nomempg1", ""), "last");
  EXPECT_EQ(reopened.ReadStoredText(kStoreKey, "nomempg2", ""), "after the checkpoint");
  EXPECT_EQ(reopened.ReadStoredText(kStoreKey, "nomempg" + std::to_string(i % 12 + 3), ""),
            "value " + std::to_string(i));
}

// A checkpoint that another connection's read holds back does not wait for
// it; the next one, once the read has ended, empties the log.
TEST_F(RegistryFile, ACheckpointDoesNotWaitForAReader) {
  Write("nomempg1", "x");
  const std::string log = file + "-wal";
  sqlite3* reader = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &reader), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM \"values\";", nullptr, nullptr, nullptr), SQLITE_OK);
  Write("nomempg1", "y");
  const std::int64_t before = FileSize(log);
  registry.Checkpoint();  // with the default busy timeout, a wait would be seconds
  EXPECT_EQ(FileSize(log), before);
  sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(reader);
  registry.Checkpoint();
  EXPECT_LT(FileSize(log), before);
  EXPECT_EQ(Read("nomempg1"), "y");
}

TEST(DefaultRegistryPath, FollowsXdgConfigHome) {
  struct SavedVariable {
    const char* name;
    std::optional<std::string> value;
    explicit SavedVariable(const char* n) : name(n) {
      if (const char* v = std::getenv(n)) value = v;
    }
    ~SavedVariable() {
      if (value) {
        ::setenv(name, value->c_str(), 1);
      } else {
        ::unsetenv(name);
      }
    }
  };
  const SavedVariable xdg("XDG_CONFIG_HOME");
  const SavedVariable home("HOME");
  ::setenv("HOME", "/home/someone", 1);

  const struct {
    const char* xdg;  // nullptr: unset
    const char* path;
  } cases[] = {
      {"/custom/config", "/custom/config/planora/registry.sqlite3"},
      {nullptr, "/home/someone/.config/planora/registry.sqlite3"},
      {"", "/home/someone/.config/planora/registry.sqlite3"},
      {"relative/config", "/home/someone/.config/planora/registry.sqlite3"},
  };
  for (const auto& c : cases) {
    if (c.xdg != nullptr) {
      ::setenv("XDG_CONFIG_HOME", c.xdg, 1);
    } else {
      ::unsetenv("XDG_CONFIG_HOME");
    }
    EXPECT_EQ(DefaultRegistryPath(), c.path) << (c.xdg != nullptr ? c.xdg : "(unset)");
  }
}

// A schedule whose every text is `n` and whose times and flags follow it.
Schedule Numbered(long n) {
  Schedule s;
  const std::string text = std::to_string(n);
  for (int slot : kRecordingSlots) {
    s.Recording(slot).name = s.Recording(slot).channel = text;
    s.Recording(slot).start = s.Recording(slot).stop = TimeOfDay{static_cast<std::int32_t>(n % 86400) * 1000};
  }
  for (int slot : {8, 9, 10}) s.Action(slot).file = text;
  for (int slot = 1; slot <= kSlotCount; ++slot) s.SetArmed(slot, n % 2 == 1);
  return s;
}

// Saves Numbered(1), Numbered(2), ... until killed, telling each completed
// save through `report`. Runs in a child process.
[[noreturn]] void SaveForever(const std::string& file, int report, long last = -1) {
  SqliteRegistry registry(file);
  DiskTextFiles files;
  for (long n = 1; last < 0 || n <= last; ++n) {
    Schedule s = Numbered(n);
    ModelFields fields(s);
    try {
      SaveSchedule(fields, registry, files, TimeFormat{});
    } catch (const std::exception&) {
      ::_exit(2);
    }
    if (report >= 0 && ::write(report, &n, sizeof n) != static_cast<ssize_t>(sizeof n)) ::_exit(3);
  }
  ::_exit(0);
}

class RegistryProcesses : public testing::Test {
 protected:
  WorkingFolder folder;
  std::string file = folder / "registry.sqlite3";
};

// A save is one transaction: the kill leaves the last completed save, or
// the one after it whole, never a mix of two.
TEST_F(RegistryProcesses, AKilledWriterLeavesEveryCompletedSaveWhole) {
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(pipeFds[0]);
    SaveForever(file, pipeFds[1]);
  }
  ::close(pipeFds[1]);
  long reported = 0;
  long n = 0;
  while (reported < 150 && ::read(pipeFds[0], &n, sizeof n) == static_cast<ssize_t>(sizeof n)) reported = n;
  ::kill(child, SIGKILL);
  while (::read(pipeFds[0], &n, sizeof n) == static_cast<ssize_t>(sizeof n)) reported = n;
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself: " << status;
  ASSERT_GE(reported, 150);

  EXPECT_EQ(Sql(file, "PRAGMA integrity_check"), "ok");
  EXPECT_EQ(Sql(file, "SELECT count(*) FROM \"values\""), "61");
  EXPECT_EQ(Sql(file, "SELECT count(*) FROM \"values\" WHERE CAST(CAST(data AS TEXT) AS INTEGER) NOT BETWEEN " +
                          std::to_string(reported) + " AND " + std::to_string(reported + 1) +
                          " AND name NOT LIKE 'temp%' AND name NOT LIKE 'attivazione%'"),
            "0");
  SqliteRegistry registry(file);
  DiskTextFiles files;
  Schedule loaded;
  ModelFields fields(loaded);
  EXPECT_EQ(FailureOf([&] { LoadSchedule(fields, registry, files, TimeFormat{}); }), "(no failure)");
  const long first = std::stol(loaded.Recording(1).name);
  EXPECT_TRUE(first == reported || first == reported + 1) << first << " after " << reported;
  EXPECT_EQ(Sql(file,
                "SELECT count(DISTINCT CAST(data AS TEXT)) FROM \"values\" "
                "WHERE name NOT LIKE 'temp%' AND name NOT LIKE 'attivazione%'"),
            "1");
}

TEST_F(RegistryProcesses, TwoCopiesSavingAtOnceLeaveAWholeFile) {
  pid_t children[2];
  for (pid_t& child : children) {
    child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) SaveForever(file, -1, 100);
  }
  for (pid_t child : children) {
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  EXPECT_EQ(Sql(file, "PRAGMA integrity_check"), "ok");
  EXPECT_EQ(Sql(file, "SELECT count(*) FROM \"values\""), "61");
  EXPECT_EQ(Sql(file, "SELECT count(*) FROM \"values\" WHERE name LIKE 'nomempg%' AND CAST(data AS TEXT) = '100'"),
            "10");
}

}  // namespace
}  // namespace planora
