// The command line with no copy running, against a real SQLite store: --set
// writes the store alone, in the form of the times already stored; --list
// changes nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fake_clock.h"
#include "file_bytes.h"
#include "memory_store.h"
#include "model_fields.h"
#include "registry_sqlite.h"
#include "store_answer.h"
#include "temp_folder.h"
#include "times.h"

namespace planora {
namespace {

using test::At;

TimeFormat TwelveHour() {
  TimeFormat format;
  format.twelveHour = true;
  format.hourLeadingZero = false;
  return format;
}

class StoreCommandTest : public ::testing::Test {
 protected:
  StoreCommandTest() : working_(folder_.path()) {}

  // A schedule saved as a window under `format` saves it, with its notes.
  void Store(const TimeFormat& format) {
    Schedule schedule;
    schedule.Recording(11).start = At(9, 5);
    schedule.Recording(11).stop = At(21, 0);
    schedule.Recording(11).channel = "Rete 4";
    schedule.SetArmed(11, true);
    ModelFields fields(schedule);
    test::MemoryFiles files;
    SqliteRegistry registry(path_);
    SaveSchedule(fields, registry, files, format);
    test::WriteBytes(folder_ / "memo.txt", kNotes);
  }

  std::string Stored(std::string_view name) {
    SqliteRegistry registry(path_);
    return registry.ReadStoredText(kStoreKey, name, "(absent)");
  }

  CommandAnswer Run(const TimeFormat& format, const std::vector<std::string>& args) {
    SqliteRegistry registry(path_);
    return AnswerFromStore(registry, format, clock_, args);
  }

  static constexpr const char* kNotes = "not\xe8s\r\nkept\n";
  test::TempFolder folder_;
  // The caller's working folder: nothing of it is read or written.
  test::WorkingDirectory working_;
  std::string path_ = folder_ / "registry.sqlite3";
  test::FakeClock clock_{At(12, 0), {2026, 12, 14}};
};

TEST_F(StoreCommandTest, SetWritesTheStoreAndLeavesTheNotes) {
  Store(TimeFormat{});
  const CommandAnswer answer =
      Run(TimeFormat{}, {"--set", "3", "armed=yes", "name=film", "start=21:30", "stop=23:00", "channel=RAI1"});
  EXPECT_EQ(answer, (CommandAnswer{0, "3\tonce\trecord\tyes\tfilm\t21:30:00\t23:00:00\tRAI1\n"}));
  EXPECT_EQ(Stored("tempstart3"), "21:30:00");
  EXPECT_EQ(Stored("tempstop3"), "23:00:00");
  EXPECT_EQ(Stored("nomempg3"), "film");
  EXPECT_EQ(Stored("Csceltacanale3"), "RAI1");
  EXPECT_EQ(Stored("attivazione3"), "-1");
  // The rest stays as it was.
  EXPECT_EQ(Stored("tempstart11"), "09:05:00");
  EXPECT_EQ(Stored("Csceltacanale11"), "Rete 4");
  EXPECT_EQ(test::ReadBytes(folder_ / "memo.txt"), kNotes);
  const std::vector<std::string> entries = test::Entries(folder_.path());
  EXPECT_EQ(std::count(entries.begin(), entries.end(), "memo.txt"), 1);
  EXPECT_EQ(std::count(entries.begin(), entries.end(), "canali.txt"), 0);
}

TEST_F(StoreCommandTest, TimesKeepTheFormOfTheStoredOnes) {
  // Saved by a desktop copy in a 24-hour locale; set from a session in a
  // 12-hour one, which reads them but would write "9:30:00 PM".
  Store(TimeFormat{});
  EXPECT_EQ(Run(TwelveHour(), {"--set", "3", "start=21:30", "stop=09:00"}).exitCode, 0);
  EXPECT_EQ(Stored("tempstart3"), "21:30:00");
  EXPECT_EQ(Stored("tempstop3"), "09:00:00");
  EXPECT_EQ(Stored("tempstart11"), "09:05:00");
  // And the other way round: a 12-hour store stays 12-hour.
  Store(TwelveHour());
  EXPECT_EQ(Run(TwelveHour(), {"--set", "4", "start=21:30"}).exitCode, 0);
  EXPECT_EQ(Stored("tempstart4"), "9:30:00 PM");
  EXPECT_EQ(Stored("tempstart11"), "9:05:00 AM");
}

// A store whose times the session's locale would spoil is refused, and left
// byte for byte as it was.
TEST_F(StoreCommandTest, RefusedWhenTheStoredTimesDoNotSurviveThisLocale) {
  TimeFormat dotted;
  dotted.timeSeparator = ".";
  TimeFormat markerFirst = TwelveHour();
  markerFirst.markerBeforeTime = true;
  const std::string unreadable =
      "The stored schedule cannot be read under this locale: '00:00:00' is not a valid time.\n";
  const struct {
    const char* why;
    TimeFormat stored;
    TimeFormat session;
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      // Saved with ":"; the session's locale writes "9.05.00".
      {"unreadable", TimeFormat{}, dotted, {"--set", "3", "armed=yes"}, unreadable},
      {"unreadable, listed", TimeFormat{}, dotted, {"--list"}, unreadable},
      // "9:05:00 AM" reads under a locale that puts its marker first, but that
      // locale would write "AM 9:05:00": the desktop copy could not read it back.
      {"another form",
       TwelveHour(),
       markerFirst,
       {"--set", "3", "armed=yes"},
       "The stored times are not in a form that this locale writes (for example '12:00:00 AM'): nothing is "
       "changed.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    Store(c.stored);
    const std::string before = test::ReadBytes(path_);
    const CommandAnswer answer = Run(c.session, c.args);
    EXPECT_EQ(answer, (CommandAnswer{1, c.message}));
    EXPECT_EQ(test::ReadBytes(path_), before);
    EXPECT_EQ(test::ReadBytes(folder_ / "memo.txt"), kNotes);
  }
}

TEST_F(StoreCommandTest, ListReadsTheStoreAndChangesNothing) {
  Store(TimeFormat{});
  const std::string before = test::ReadBytes(path_);
  const std::vector<std::string> entriesBefore = test::Entries(folder_.path());
  const CommandAnswer answer = Run(TwelveHour(), {"--list"});
  EXPECT_EQ(answer.exitCode, 0);
  EXPECT_NE(answer.text.find("11\tdaily\trecord\tyes\tauto\t09:05:00\t21:00:00\tRete 4\n"), std::string::npos)
      << answer.text;
  EXPECT_NE(answer.text.find("next start\t2026-12-15 09:05:00\t11\n"), std::string::npos) << answer.text;
  EXPECT_EQ(test::ReadBytes(path_), before);
  EXPECT_EQ(test::Entries(folder_.path()), entriesBefore);
}

TEST_F(StoreCommandTest, ABadFieldChangesNothing) {
  Store(TimeFormat{});
  const std::string before = test::ReadBytes(path_);
  EXPECT_EQ(Run(TimeFormat{}, {"--set", "3", "armed=yes", "stop=24:00"}),
            (CommandAnswer{1, "'24:00' is not a valid time.\n"}));
  EXPECT_EQ(test::ReadBytes(path_), before);
}

// With nothing stored, the listing is the new schedule that a first start
// shows, said to be unsaved; a change has nothing to go into and is refused.
// Neither makes the store.
TEST_F(StoreCommandTest, NothingStoredYet) {
  const CommandAnswer listed = Run(TimeFormat{}, {"--list"});
  EXPECT_EQ(listed.exitCode, 0) << listed.text;
  EXPECT_TRUE(listed.text.starts_with("1\tonce\trecord\tno\tauto\t00:00:00\t00:00:00\tSKYCinema 1\n")) << listed.text;
  EXPECT_NE(listed.text.find("\n10\tonce\trun\tno\trasdialdisco.bat\t00:00:00\t\t\n"), std::string::npos);
  EXPECT_TRUE(listed.text.ends_with("next wake\tnone\nnew schedule, not saved yet\n")) << listed.text;

  const CommandAnswer set = Run(TimeFormat{}, {"--set", "3", "armed=yes"});
  EXPECT_EQ(set, (CommandAnswer{1, "No schedule is stored yet: start planora and save it (Salva) once.\n"}));
  EXPECT_FALSE(std::filesystem::exists(path_));
}

}  // namespace
}  // namespace planora
