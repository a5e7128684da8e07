// The store over the real registry file and the real side files.
#include <gtest/gtest.h>
#include <signal.h>

#include <memory>
#include <sstream>
#include <string>

#include "failure.h"
#include "file_bytes.h"
#include "model_fields.h"
#include "registry_sqlite.h"
#include "schedule_samples.h"
#include "store.h"
#include "system_posix.h"
#include "temp_folder.h"
#include "text_files.h"

namespace planora {
namespace {

using namespace test;

// Save and LoadMessage go through Registry(), which opens the file at first use. A load puts its
// values into `schedule` by way of `fields`, and what it applied before a failure stays there for
// the test to look at.
class StoreOnDisk : public testing::Test {
 protected:
  SqliteRegistry& Registry() {
    // After CloseRegistry the next call opens a new connection to the same file.
    if (!registry_) registry_ = std::make_unique<SqliteRegistry>(registryFile);
    return *registry_;
  }
  // A child process may not share a connection with this one.
  void CloseRegistry() { registry_.reset(); }

  void Save(const Schedule& from, const std::string& notes = "", const TimeFormat& f = {}) {
    SaveWithNotes(from, notes, Registry(), files, f);
  }
  std::string LoadMessage(const TimeFormat& f = {}) {
    return FailureOf([&] { LoadSchedule(fields, Registry(), files, f); });
  }
  // The fallback "(absent)" tells a missing value from an empty one.
  std::string Stored(const std::string& name) { return Registry().ReadStoredText(kStoreKey, name, "(absent)"); }

  // The order matters: registryFile is built from folder, and fields refers to schedule.
  WorkingFolder folder;
  std::string registryFile = folder / "config/planora/registry.sqlite3";
  DiskTextFiles files;
  TimeFormat format;
  Schedule schedule;
  ModelFields fields{schedule};

 private:
  // Declared last and so destroyed first: the connection closes before the folder is removed.
  std::unique_ptr<SqliteRegistry> registry_;
};

TEST_F(StoreOnDisk, EveryKindOfValueComesBack) {
  const Schedule saved = Filled();
  // A blank line, spaces at both ends of a line, a backslash and quotes: none may be trimmed or
  // escaped on the way.
  const std::string notes = "line one\r\n\r\n  \\ \"notes\" \r\nlast\r\n";
  Save(saved, notes);
  EXPECT_EQ(ReadBytes(folder / "memo.txt"), notes);

  EXPECT_EQ(LoadMessage(), "(no failure)");
  EXPECT_EQ(Describe(schedule), Describe(saved));
  EXPECT_EQ(fields.Notes(), notes);
  EXPECT_EQ(Stored("nomempg1"), "");  // an empty value, not the default
  // Armed is stored as -1 and disarmed as 0.
  EXPECT_EQ(Stored("attivazione1"), "-1");
  EXPECT_EQ(Stored("attivazione2"), "0");
  EXPECT_EQ(Stored("tempstart9"), "21:30:00");
}

TEST_F(StoreOnDisk, FirstRunStopsAtTheFirstTimeAndOneSaveMendsIt) {
  Schedule before = Filled();
  // Starts from a filled schedule, so that the fields the load did not reach can be told from
  // those it set.
  schedule = before;
  fields.SetNotes("Memo1");

  // An absent value reads as its fallback text. For this row that is 'tempstart1', which is no
  // time, so the load stops here.
  EXPECT_EQ(LoadMessage(), "'tempstart1' is not a valid time");
  Schedule expected = before;
  // The names and the three files come before the first time and have already taken their
  // fallbacks: slot 8 gets Edit1, 9 gets Edit2 and 10 gets Edit3.
  for (int slot : kRecordingSlots) expected.Recording(slot).name = "nomempg" + std::to_string(slot);
  for (int slot : {8, 9, 10}) expected.Action(slot).file = "Edit" + std::to_string(slot - 7);
  EXPECT_EQ(Describe(schedule), Describe(expected));
  EXPECT_EQ(fields.Notes(), "Memo1");
  EXPECT_FALSE(FileExists(registryFile));  // a load makes no file

  const Schedule saved = Filled();
  Save(saved, "notes");
  // Emptied, so that a match can only come from the store.
  schedule = Schedule();
  EXPECT_EQ(LoadMessage(), "(no failure)");
  EXPECT_EQ(Describe(schedule), Describe(saved));
  EXPECT_EQ(fields.Notes(), "notes");
}

TEST_F(StoreOnDisk, MissingArmedValueStopsTheLoadThereAndLaterSlotsKeepTheirFlags) {
  Schedule saved = Filled();
  for (int slot = 1; slot <= kSlotCount; ++slot) saved.SetArmed(slot, true);
  Save(saved);
  Sql(registryFile, "DELETE FROM \"values\" WHERE name = 'attivazione9'");
  // The saved flags are all armed, so a mixed pattern shows which slots the load reached: 9 stays
  // disarmed and 10 armed, while 1 to 8 all become armed.
  for (int slot = 1; slot <= kSlotCount; ++slot) schedule.SetArmed(slot, slot % 2 == 0);

  EXPECT_EQ(LoadMessage(), "'' is not a valid boolean value");
  Schedule expected = saved;  // rows 1-55
  for (int slot = 9; slot <= kSlotCount; ++slot) expected.SetArmed(slot, slot % 2 == 0);
  EXPECT_EQ(Describe(schedule), Describe(expected));
}

TEST_F(StoreOnDisk, ArmedTexts) {
  Save(Schedule());
  const struct {
    const char* text;
    const char* message;  // nullptr: loads
    // Used only where the text loads; a refused text leaves the flag as it was.
    bool armed;
  } cases[] = {
      {"-1", nullptr, true},
      {"1", nullptr, true},
      {"5", nullptr, true},
      {"0", nullptr, false},
      {"", "'' is not a valid boolean value", false},
      {"x", "'x' is not a valid boolean value", false},
  };
  for (const auto& c : cases) {
    // Both starting states are needed: "0" must disarm an armed slot, and "x" must leave an armed
    // slot armed and a disarmed one disarmed.
    for (bool before : {false, true}) {
      SCOPED_TRACE(std::string("'") + c.text + "' over " + (before ? "armed" : "disarmed"));
      Registry().WriteStoredText(kStoreKey, "attivazione4", c.text);
      schedule.SetArmed(4, before);
      EXPECT_EQ(LoadMessage(), c.message != nullptr ? c.message : "(no failure)");
      EXPECT_EQ(schedule.Armed(4), c.message != nullptr ? before : c.armed);
    }
  }
}

TEST_F(StoreOnDisk, ValueOfAnotherTypeStopsTheLoadAtItsRow) {
  const Schedule saved = Filled();
  Save(saved);
  // Changes the row behind the adapter's back, over a connection of its own; the name stays and
  // the type is no longer text.
  Sql(registryFile, "UPDATE \"values\" SET type = 4, data = X'01000000' WHERE name = 'nomempg3'");

  EXPECT_EQ(LoadMessage(), "Invalid data type for 'nomempg3'");
  EXPECT_EQ(schedule.Recording(1).name, saved.Recording(1).name);
  EXPECT_EQ(schedule.Recording(2).name, saved.Recording(2).name);
  // The rows before the refused one are applied; from it on the schedule keeps what it held.
  EXPECT_EQ(schedule.Recording(3).name, "auto");
  EXPECT_EQ(schedule.Recording(4).name, "auto");
}

TEST_F(StoreOnDisk, TimesFollowTheTimeFormatOfTheirReading) {
  TimeFormat dotted;
  dotted.timeSeparator = ".";
  Schedule saved = Filled();
  saved.Recording(1).start = TimeOfDay::FromHms(21, 30, 0);
  Save(saved, "", dotted);
  EXPECT_EQ(Stored("tempstart1"), "21.30.00");

  // The stored text is tied to the separator it was saved with: the default format expects
  // 21:30:00. The start time stays unset, and below the same store loads with the dotted format.
  EXPECT_EQ(LoadMessage(format), "'21.30.00' is not a valid time");
  EXPECT_EQ(schedule.Recording(1).start, TimeOfDay{});
  EXPECT_EQ(schedule.Action(10).file, saved.Action(10).file);  // row 13 applied

  schedule = Schedule();
  EXPECT_EQ(LoadMessage(dotted), "(no failure)");
  EXPECT_EQ(Describe(schedule), Describe(saved));
}

TEST_F(StoreOnDisk, ReadOnlyNotesFileStopsTheSaveBeforeAnyValue) {
  const Schedule first = Filled();
  Save(first, "first");
  // Run as root, the step forks, and an open connection must not go into the child. Registry()
  // opens a new one when next asked.
  CloseRegistry();
  ASSERT_EQ(::chmod(folder.path().c_str(), 0777), 0);
  ASSERT_EQ(::chmod((folder / "memo.txt").c_str(), 0444), 0);

  const std::string message = RunUnprivileged([&] {
    // If this failed, the message would name probe.txt, so the one expected below can only be
    // about the notes file.
    files.WriteAll("probe.txt", "the folder itself is writable");
    Schedule second;
    ModelFields source(second);
    SaveSchedule(source, Registry(), files, format);
  });
  EXPECT_EQ(message, "Cannot create file memo.txt");
  // Notes and values are both still those of the first save: the notes are written first, and
  // their failure keeps the save from the registry.
  EXPECT_EQ(ReadBytes(folder / "memo.txt"), "first");
  EXPECT_EQ(LoadMessage(), "(no failure)");
  EXPECT_EQ(Describe(schedule), Describe(first));
}

TEST_F(StoreOnDisk, UnwritableStoreFolderWritesTheNotesButNoValue) {
  // A folder beneath a plain file cannot be made, by root or anyone; a
  // read-only folder stops an unprivileged user.
  WriteBytes(folder / "plain", "");
  ASSERT_EQ(::mkdir((folder / "locked").c_str(), 0700), 0);
  ASSERT_EQ(::chmod((folder / "locked").c_str(), 0555), 0);
  ASSERT_EQ(::chmod(folder.path().c_str(), 0777), 0);
  for (const std::string& file :
       {folder / "plain/planora/registry.sqlite3", folder / "locked/planora/registry.sqlite3"}) {
    SCOPED_TRACE(file);
    ::unlink((folder / "memo.txt").c_str());
    // memo.txt was removed above, so the notes found after each round were written in that round.
    // The registry object is made inside the step and so never crosses a fork.
    const std::string message = RunUnprivileged([&] {
      Schedule s;
      ModelFields source(s);
      source.SetNotes("a\r\nb");
      SqliteRegistry registry(file);
      SaveSchedule(source, registry, files, format);
    });
    EXPECT_EQ(message, "Failed to create key Software\\orvelia\\");
    EXPECT_EQ(ReadBytes(folder / "memo.txt"), "a\r\nb");
    EXPECT_FALSE(FileExists(file));
    SqliteRegistry registry(file);
    // Reading from a file that could not be made gives the fallback, not a failure.
    EXPECT_EQ(registry.ReadStoredText(kStoreKey, "nomempg1", "(absent)"), "(absent)");
  }
}

TEST_F(StoreOnDisk, RefusedValueStopsTheSaveAndKeepsTheValuesBeforeIt) {
  // Puts all the rows in place, so that the second save changes existing ones and meets the
  // trigger on UPDATE.
  Save(Schedule());
  Sql(registryFile,
      "CREATE TRIGGER refuse BEFORE UPDATE ON \"values\" WHEN NEW.name = 'Edit2' "
      "BEGIN SELECT RAISE(ABORT, 'refused'); END");
  Schedule second = Filled();
  second.Action(8).file = "new Edit1";
  second.Action(9).file = "new Edit2";
  EXPECT_EQ(FailureOf([&] { Save(second); }), "Failed to set data for 'Edit2'");
  // A save is not all or nothing: the rows before Edit2 hold the new values, while Edit2 and the
  // later tempstart1 hold the old ones.
  EXPECT_EQ(Stored("Edit1"), "new Edit1");
  EXPECT_EQ(Stored("Edit2"), "runpva");
  EXPECT_EQ(Stored("nomempg2"), second.Recording(2).name);
  EXPECT_EQ(Stored("tempstart1"), "00:00:00");
}

TEST_F(StoreOnDisk, NotesAndChannelFilesByteForByte) {
  Save(Schedule(), "a\r\nb");
  EXPECT_EQ(ReadBytes(folder / "memo.txt"), std::string("a\r\nb"));
  EXPECT_EQ(ReadBytes(folder / "memo.txt").size(), 4u);

  WriteBytes(folder / "memo.txt", "one\ntwo\n\nfour");
  // The result is ignored, because only the notes matter here. A lone \n becomes \r\n on loading,
  // and the next save writes it so.
  LoadMessage();
  EXPECT_EQ(fields.Notes(), "one\r\ntwo\r\n\r\nfour");
  SaveSchedule(fields, Registry(), files, format);
  EXPECT_EQ(ReadBytes(folder / "memo.txt"), "one\r\ntwo\r\n\r\nfour");

  Save(Schedule(), "");
  EXPECT_TRUE(FileExists(folder / "memo.txt"));
  EXPECT_EQ(ReadBytes(folder / "memo.txt"), "");

  // A missing notes file leaves the notes as they are.
  ::unlink((folder / "memo.txt").c_str());
  fields.SetNotes("kept");
  LoadMessage();
  EXPECT_EQ(fields.Notes(), "kept");

  WriteBytes(folder / "canali.txt", "A\r\n\r\nB\r\n");
  // The blank line in the middle counts as an entry, but the line break at the end adds none.
  EXPECT_EQ(ReadChannelList(files), (std::vector<std::string>{"A", "", "B"}));
}

TEST_F(StoreOnDisk, StartedElsewhereUsesThatFolderForTheSideFilesOnly) {
  Save(Filled(), "here");
  TempFolder other;
  {
    // registryFile is a full path and stays the same file, while the side files are looked for in
    // the new working directory until the end of this scope.
    WorkingDirectory moved(other.path());
    WriteBytes(other / "canali.txt", "RAI1\n");
    EXPECT_EQ(ReadChannelList(files), std::vector<std::string>{"RAI1"});
    EXPECT_EQ(LoadMessage(), "(no failure)");
    EXPECT_EQ(fields.Notes(), "");  // no memo.txt there
    EXPECT_EQ(Describe(schedule), Describe(Filled()));
    Save(Schedule(), "there");
    EXPECT_EQ(ReadBytes(other / "memo.txt"), "there");
  }
  EXPECT_EQ(ReadBytes(folder / "memo.txt"), "here");
  // Back in the first folder, where no canali.txt was ever made.
  EXPECT_THROW(ReadChannelList(files), std::runtime_error);
}

}  // namespace
}  // namespace planora
