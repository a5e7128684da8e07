#include "store.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "failure.h"
#include "memory_store.h"
#include "model_fields.h"

namespace planora {
namespace {

using test::FailureOf;
using test::MemoryFiles;
using test::MemoryRegistry;

class StoreTest : public testing::Test {
 protected:
  void Save() { SaveSchedule(fields, registry, files, format); }
  void Load() { LoadSchedule(fields, registry, files, format); }
  std::string LoadMessage() {
    return FailureOf([&] { Load(); });
  }

  TimeFormat format;
  Schedule schedule;
  std::vector<std::pair<int, bool>> armedChanges;
  ModelFields fields{schedule, [this](int slot, bool armed) { armedChanges.emplace_back(slot, armed); }};
  MemoryRegistry registry;
  MemoryFiles files;
};

TEST(StoredRows, SixtyOneRowsInStoreOrderWithTheirDefaults) {
  std::ostringstream expected;
  for (int slot : kRecordingSlots) expected << "nomempg" << slot << ' ';
  expected << "Edit1 Edit2 Edit3 ";
  for (int slot = 1; slot <= 14; ++slot) expected << "tempstart" << slot << ' ';
  for (int slot : kRecordingSlots) expected << "tempstop" << slot << ' ';
  for (int slot : kRecordingSlots) expected << "Csceltacanale" << slot << ' ';
  for (int slot = 1; slot <= 14; ++slot) expected << "attivazione" << slot << ' ';

  std::ostringstream names;
  for (const StoredRow& row : StoredRows()) names << row.valueName << ' ';
  EXPECT_EQ(names.str(), expected.str());

  for (const StoredRow& row : StoredRows()) {
    const bool namedDefault = row.field != Field::Channel && row.field != Field::Armed;
    EXPECT_EQ(row.fallback, namedDefault ? row.valueName : "") << row.valueName;
    const std::string slot = std::to_string(row.slot);
    EXPECT_TRUE(row.valueName.ends_with(slot) || row.field == Field::File) << row.valueName;
  }
  // The run-file texts belong to slots 8, 9 and 10.
  EXPECT_EQ(StoredRows()[10].slot, 8);
  EXPECT_EQ(StoredRows()[12].slot, 10);
  EXPECT_EQ(StoredRows()[12].field, Field::File);
}

TEST_F(StoreTest, SaveWritesTheNotesThenEveryValueInTableOrder) {
  schedule.Recording(3).name = "film";
  schedule.Recording(3).start = TimeOfDay::FromHms(21, 30, 0);
  schedule.Recording(14).stop = TimeOfDay::FromHms(23, 59, 59);
  schedule.Action(7).time = TimeOfDay::FromHms(1, 2, 3);
  schedule.Recording(11).channel = "RAI1";
  schedule.SetArmed(3, true);
  schedule.SetArmed(9, true);
  fields.SetNotes("a\r\nb");
  Save();

  EXPECT_EQ(files.files.at("memo.txt"), "a\r\nb");
  ASSERT_EQ(registry.log.size(), 61u);
  for (std::size_t i = 0; i < 61; ++i) EXPECT_EQ(registry.log[i], "write " + std::string(StoredRows()[i].valueName));

  const std::map<std::string, std::string> some = {
      {"nomempg3", "film"},        {"nomempg1", "auto"},
      {"Edit2", "runpva"},         {"tempstart3", "21:30:00"},
      {"tempstop14", "23:59:59"},  {"tempstart7", "01:02:03"},
      {"tempstop1", "00:00:00"},   {"Csceltacanale1", "SKYCinema 1"},
      {"Csceltacanale11", "RAI1"}, {"Csceltacanale2", ""},
      {"attivazione3", "-1"},      {"attivazione9", "-1"},
      {"attivazione1", "0"},       {"attivazione14", "0"},
  };
  for (const auto& [name, text] : some) EXPECT_EQ(registry.values.at(name), text) << name;
}

TEST_F(StoreTest, SaveThatCannotWriteTheNotesWritesNoValue) {
  files.readOnly = true;
  EXPECT_EQ(FailureOf([&] { Save(); }), "Cannot create file memo.txt");
  EXPECT_TRUE(registry.log.empty());
}

TEST_F(StoreTest, SaveStopsAtTheRefusedValueAndKeepsWhatWasWritten) {
  registry.refuse = "tempstart1";
  EXPECT_EQ(FailureOf([&] { Save(); }), "Failed to set data for 'tempstart1'");
  EXPECT_EQ(registry.log.size(), 13u);
  EXPECT_EQ(registry.log.back(), "write Edit3");
}

TEST_F(StoreTest, LoadGivesEachValueToTheWindowBeforeReadingTheNext) {
  Schedule saved;
  saved.Recording(1).name = "first";
  saved.Recording(2).start = TimeOfDay::FromHms(8, 0, 0);
  saved.SetArmed(2, true);
  ModelFields savedFields(saved);
  SaveSchedule(savedFields, registry, files, format);
  registry.log.clear();

  // What the window holds at each read: the row before it is already there.
  registry.onRead = [&](const std::string& name) {
    if (name == "nomempg2") {
      EXPECT_EQ(schedule.Recording(1).name, "first");
    } else if (name == "tempstart3") {
      EXPECT_EQ(schedule.Recording(2).start, TimeOfDay::FromHms(8, 0, 0));
    } else if (name == "attivazione3") {
      EXPECT_TRUE(schedule.Armed(2));
    }
  };
  Load();
  EXPECT_EQ(registry.log.size(), 61u);
  EXPECT_EQ(armedChanges, (std::vector<std::pair<int, bool>>{{2, true}}));
}

TEST_F(StoreTest, FirstRunGivesTheNamedDefaultsThenStopsAtTheFirstTime) {
  fields.SetNotes("kept");
  EXPECT_EQ(LoadMessage(), "'tempstart1' is not a valid time");
  EXPECT_EQ(registry.log.size(), 14u);
  EXPECT_EQ(fields.Notes(), "kept");
  EXPECT_EQ(schedule.Recording(13).name, "nomempg13");
  EXPECT_EQ(schedule.Action(10).file, "Edit3");
  EXPECT_EQ(schedule.Recording(1).channel, "SKYCinema 1");
}

TEST_F(StoreTest, ArmedTextsThatAreNumbersArmWhenNotZero) {
  const struct {
    std::string text;
    bool valid;
    bool armed;
  } cases[] = {
      {"-1", true, true},   {"1", true, true},    {"5", true, true},     {"0", true, false},    {"-0", true, false},
      {"0.0", true, false}, {"2.5", true, true},  {"1e3", true, true},   {"", false, false},    {"x", false, false},
      {"1x", false, false}, {" 1", false, false}, {"nan", false, false}, {"inf", false, false}, {"True", false, false},
  };
  for (const auto& c : cases) {
    for (bool before : {false, true}) {
      SCOPED_TRACE("'" + c.text + "' over " + (before ? "armed" : "disarmed"));
      Schedule saved;
      ModelFields savedFields(saved);
      SaveSchedule(savedFields, registry, files, format);
      registry.values["attivazione5"] = c.text;
      schedule.SetArmed(5, before);
      schedule.SetArmed(6, !before);
      armedChanges.clear();

      const std::string message = LoadMessage();
      if (c.valid) {
        EXPECT_EQ(message, "(no failure)");
        EXPECT_EQ(schedule.Armed(5), c.armed);
        EXPECT_FALSE(schedule.Armed(6));
      } else {
        EXPECT_EQ(message, "'" + c.text + "' is not a valid boolean value");
        EXPECT_EQ(schedule.Armed(5), before);   // flag and box as they were
        EXPECT_EQ(schedule.Armed(6), !before);  // and the later slots not read
      }
    }
  }
}

TEST_F(StoreTest, ArmedFlagRuleRunsOnlyForFlagsThatChange) {
  Schedule saved;
  saved.SetArmed(1, true);
  saved.SetArmed(2, true);
  ModelFields savedFields(saved);
  SaveSchedule(savedFields, registry, files, format);
  schedule.SetArmed(2, true);
  schedule.SetArmed(3, true);
  Load();
  EXPECT_EQ(armedChanges, (std::vector<std::pair<int, bool>>{{1, true}, {3, false}}));
}

TEST_F(StoreTest, NotesLoadAsCrLfTextUpToTheCapacity) {
  files.files["memo.txt"] = "a\nb\rc";
  registry.onRead = [](const std::string&) { throw std::runtime_error("stop"); };
  EXPECT_EQ(LoadMessage(), "stop");
  EXPECT_EQ(fields.Notes(), "a\r\nb\r\nc");

  files.files["memo.txt"] = std::string(kNotesCapacity, 'n');
  EXPECT_EQ(LoadMessage(), "stop");
  EXPECT_EQ(fields.Notes().size(), kNotesCapacity);

  // One LF more becomes CR LF: two bytes over.
  fields.SetNotes("kept");
  files.files["memo.txt"] = std::string(kNotesCapacity - 1, 'n') + "\n";
  registry.log.clear();
  EXPECT_EQ(LoadMessage(), "Text exceeds memo capacity");
  EXPECT_EQ(fields.Notes(), "kept");
  EXPECT_TRUE(registry.log.empty());
}

TEST_F(StoreTest, ChannelList) {
  files.files["canali.txt"] = "A\r\n\r\nB\r\n";
  EXPECT_EQ(ReadChannelList(files), (std::vector<std::string>{"A", "", "B"}));
  files.files.clear();
  EXPECT_EQ(FailureOf([&] { ReadChannelList(files); }), "Cannot open file canali.txt");
}

// The entries are UTF-8 whatever the file is in: a list that is not UTF-8
// throughout is Windows-1252, and a byte-order mark is no part of the first.
TEST_F(StoreTest, ChannelListIsReadInItsOwnEncoding) {
  const struct {
    std::string bytes;
    std::vector<std::string> entries;
  } cases[] = {
      {"RAI1\r\nRAI\xE8\r\n", {"RAI1", "RAI\xC3\xA8"}},
      {"RAI\xC3\xA8\nRAI\xC2\xA0"
       "2",
       {"RAI\xC3\xA8",
        "RAI\xC2\xA0"
        "2"}},
      {"\xEF\xBB\xBFRAI1\r\nRAI\xC3\xA8", {"RAI1", "RAI\xC3\xA8"}},
      {"\x80 \x9D\r\n\xC3\xA8", {"\xE2\x82\xAC \xC2\x9D", "\xC3\x83\xC2\xA8"}},
      // What follows a zero byte is no part of the list, nor of its encoding.
      {std::string("RAI\xC3\xA8\r\n\0\xE8", 9), {"RAI\xC3\xA8"}},
  };
  for (const auto& [bytes, entries] : cases) {
    files.files["canali.txt"] = bytes;
    EXPECT_EQ(ReadChannelList(files), entries) << testing::PrintToString(bytes);
  }
}

TEST(ModelFields, ReadsAndSetsEveryStoredField) {
  Schedule schedule;
  ModelFields fields(schedule);
  for (const StoredRow& row : StoredRows()) {
    SCOPED_TRACE(std::string(row.valueName));
    switch (row.field) {
      case Field::Start:
      case Field::Stop:
        fields.SetTime(row.slot, row.field, TimeOfDay::FromHms(row.slot, row.field == Field::Stop ? 30 : 0, 0));
        break;
      case Field::Armed:
        fields.SetArmedAndCheckBox(row.slot, row.slot % 2 == 1);
        break;
      default:
        fields.SetText(row.slot, row.field, std::string(row.valueName));
    }
  }
  for (int slot : kRecordingSlots) {
    const RecordingSlot& r = schedule.Recording(slot);
    EXPECT_EQ(r.name, "nomempg" + std::to_string(slot));
    EXPECT_EQ(r.channel, "Csceltacanale" + std::to_string(slot));
    EXPECT_EQ(r.start, TimeOfDay::FromHms(slot, 0, 0));
    EXPECT_EQ(r.stop, TimeOfDay::FromHms(slot, 30, 0));
    EXPECT_EQ(fields.Text(slot, Field::Name), r.name);
  }
  EXPECT_EQ(schedule.Action(9).file, "Edit2");
  EXPECT_EQ(schedule.Action(7).time, TimeOfDay::FromHms(7, 0, 0));
  EXPECT_EQ(fields.Time(7, Field::Start), TimeOfDay::FromHms(7, 0, 0));
  for (int slot = 1; slot <= kSlotCount; ++slot) EXPECT_EQ(fields.Armed(slot), slot % 2 == 1);
  EXPECT_THROW(fields.Text(7, Field::File), std::out_of_range);
  EXPECT_THROW(fields.Time(8, Field::Stop), std::out_of_range);
}

}  // namespace
}  // namespace planora
