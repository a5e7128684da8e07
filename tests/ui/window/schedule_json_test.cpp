// The schedule as JSON (planora --list --json): its fields read back with a
// JSON parser, from the running window (unsaved edits, its channel list,
// its history, a load that failed) and from the store with no copy running;
// and the history lines of changes that planora-remote relays (--from,
// --device), paced per device.
#include "schedule_json.h"

#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>

#include "fake_clock.h"
#include "memory_history.h"
#include "memory_store.h"
#include "quiet_view.h"
#include "running_window_answer.h"
#include "schedule_commands.h"
#include "text_encoding.h"
#include "times.h"

namespace planora {
namespace {

using Json = nlohmann::json;
using test::At;

// Takes one answer, checks that its only line break is the one that ends it, and parses it. Both
// checks are EXPECT, so parsing goes on after a failure, and text that is not JSON makes parse
// throw, which fails the test. The first check also covers empty text: there size() - 1 wraps
// round to npos, and the second check alone would pass.
Json Parsed(const std::string& text) {
  EXPECT_TRUE(text.ends_with("\n"));
  EXPECT_EQ(text.find('\n'), text.size() - 1) << "one line";
  return Json::parse(text);
}

// Facts with only the clock filled in, one hour ahead of UTC. The rest keeps its defaults, and
// each test sets what it is about before it calls ScheduleJson.
ScheduleJsonFacts FactsAt(const DateTime& now) {
  ScheduleJsonFacts facts;
  facts.now.local = now;
  facts.now.utcOffsetSeconds = 3600;
  return facts;
}

// One schedule with each kind of slot, compared field by field. Slots 3 and 11 are both filled as
// recordings, yet one reads "once" and the other "daily": the repeat comes from the slot's number,
// not from anything stored in it.
TEST(ScheduleJsonTest, EverySlotByKindTheNextStartAndTheOverlaps) {
  Schedule schedule;
  schedule.Recording(3) = {true, "film", At(21, 30), At(23, 0), "RAI1"};
  schedule.Recording(11) = {true, "auto", At(22, 0), At(22, 30), "La 7"};
  // Slot 7 gets a time and is armed through SetArmed, so it takes part in the search for the next
  // start. At 21:00:07 its 01:00 means tomorrow, which is later than both recordings.
  schedule.Action(7).time = At(1, 0);
  schedule.Action(8) = {false, At(7, 0, 5), "beeper"};
  schedule.SetArmed(7, true);
  ScheduleJsonFacts facts = FactsAt({{2026, 12, 14}, At(21, 0, 7)});
  facts.running = true;
  facts.channels = {"RAI1", "La 7"};
  const Json json = Parsed(ScheduleJson(schedule, facts));

  EXPECT_EQ(json["clock"], "2026-12-14 21:00:07");
  EXPECT_EQ(json["utcOffsetSeconds"], 3600);
  EXPECT_EQ(json["running"], true);
  EXPECT_EQ(json["loadFailed"], false);
  EXPECT_TRUE(json["message"].is_null());
  // ASSERT, because the lines below index into the array: operator[] on a const Json does not
  // check its range, so a short array must stop the test here.
  ASSERT_EQ(json["slots"].size(), 14U);
  for (int slot = 1; slot <= 14; ++slot) EXPECT_EQ(json["slots"][slot - 1]["slot"], slot);
  // Whole objects are compared, so a key too many fails as surely as one missing. The order of the
  // keys does not matter, since Json keeps them sorted.
  EXPECT_EQ(json["slots"][2], (Json{{"slot", 3},
                                    {"kind", "record"},
                                    {"repeat", "once"},
                                    {"armed", true},
                                    {"name", "film"},
                                    {"start", "21:30:00"},
                                    {"stop", "23:00:00"},
                                    {"channel", "RAI1"}}));
  EXPECT_EQ(json["slots"][10]["repeat"], "daily");
  // The shut-down slot has a time alone; a run-file slot its file too.
  EXPECT_EQ(json["slots"][6],
            (Json{{"slot", 7}, {"kind", "shutdown"}, {"repeat", "daily"}, {"armed", true}, {"start", "01:00:00"}}));
  // A slot that is not armed is still listed in full, and its start keeps the seconds.
  EXPECT_EQ(json["slots"][7], (Json{{"slot", 8},
                                    {"kind", "run"},
                                    {"repeat", "daily"},
                                    {"armed", false},
                                    {"file", "beeper"},
                                    {"start", "07:00:05"}}));
  EXPECT_EQ(json["slots"][9]["repeat"], "once");
  EXPECT_EQ(json["channels"], (Json{"RAI1", "La 7"}));
  // The earliest armed start after 21:00:07: slot 3 at 21:30 comes before slot 11 at 22:00 and
  // slot 7 at 01:00 the next day.
  EXPECT_EQ(json["nextStart"], (Json{{"slot", 3}, {"at", "2026-12-14 21:30:00"}}));
  // The wake-up is two minutes before the next start: 21:30:00 less 2 minutes is 21:28:00.
  EXPECT_EQ(json["nextWake"], "2026-12-14 21:28:00");
  // Slot 11 runs from 22:00 to 22:30, inside slot 3's 21:30 to 23:00. The double braces make an
  // array that holds one pair, the lower slot first.
  EXPECT_EQ(json["overlaps"], (Json{{3, 11}}));
  EXPECT_TRUE(json["viewerMissing"].is_null());
  EXPECT_EQ(json["history"], Json::array());
}

TEST(ScheduleJsonTest, NothingArmedHasNoNextStartAndTheNextStartCrossesMidnight) {
  Json json = Parsed(ScheduleJson(Schedule{}, FactsAt({{2026, 12, 14}, At(22, 0)})));
  EXPECT_TRUE(json["nextStart"].is_null());
  EXPECT_TRUE(json["nextWake"].is_null());
  EXPECT_EQ(json["overlaps"], Json::array());

  Schedule schedule;
  // At 23:59 a start of 00:01 has already passed for today, so it belongs to the next day, here
  // also the next month and year.
  schedule.Recording(12) = {true, "news", At(0, 1), At(0, 30), "RAI1"};
  json = Parsed(ScheduleJson(schedule, FactsAt({{2026, 12, 31}, At(23, 59)})));
  EXPECT_EQ(json["nextStart"], (Json{{"slot", 12}, {"at", "2027-01-01 00:01:00"}}));
  // Two minutes before 00:01 falls back into the old year, at exactly the clock's own time. It is
  // still given, not dropped as past.
  EXPECT_EQ(json["nextWake"], "2026-12-31 23:59:00");
}

// Names are the user's text: quotes, controls and bytes that are not UTF-8
// (a Windows-1252 name of an old store) still make JSON that parses.
TEST(ScheduleJsonTest, AnyNameMakesValidJson) {
  // No textToUtf8 is given in this test, so the names are taken as UTF-8 as they stand.
  Schedule schedule;
  schedule.Recording(1).name = "a \"quoted\"\\ name\twith\ncontrols \x01";
  schedule.Recording(2).name = "caff\xe8";  // Windows-1252
  schedule.Recording(4).name = "caff\xc3\xa8";
  const Json json = Parsed(ScheduleJson(schedule, FactsAt({{2026, 12, 14}, At(12, 0)})));
  EXPECT_EQ(json["slots"][0]["name"], "a \"quoted\"\\ name\twith\ncontrols \x01");
  // The byte E8 opens a three-byte UTF-8 sequence that never follows, so it becomes one
  // replacement character, U+FFFD (EF BF BD). The letters before it are kept, and the valid C3 A8
  // of slot 4 passes unchanged.
  EXPECT_EQ(json["slots"][1]["name"], "caff\xef\xbf\xbd");
  EXPECT_EQ(json["slots"][3]["name"], "caff\xc3\xa8");
}

// planora.exe's texts are in the ANSI code page (Windows-1252 here): the
// decoder that it gives reads every one of them, the slots', the channels',
// the messages', and leaves the history, which is UTF-8 on disk, alone.
TEST(ScheduleJsonTest, TheTextsOfACodePageReadThroughTheGivenDecoder) {
  Schedule schedule;
  // Byte 80 is the euro sign in Windows-1252 but a control character in Latin-1, so a decoder that
  // merely took each byte as a code point would fail here. E0 alone would not show the difference.
  schedule.Recording(3) = {true, "citt\xe0", At(21, 30), At(23, 0), "Rete \x80"};
  schedule.Action(8).file = "caff\xe8.bat";
  ScheduleJsonFacts facts = FactsAt({{2026, 12, 14}, At(12, 0)});
  facts.channels = {"Rete \x80", "RAI1"};
  facts.viewerMissing = "C:\\Programmi\\Citt\xe0\\Vidmora.exe";
  // Already UTF-8. Put through the decoder as well, C3 A8 would come out as two characters instead
  // of one.
  facts.history = {"slot 3 set from \"caff\xc3\xa8\""};
  facts.textToUtf8 = [](std::string_view bytes) { return Windows1252ToUtf8(bytes); };
  Json json = Parsed(ScheduleJson(schedule, facts));
  EXPECT_EQ(json["slots"][2]["name"], "citt\xc3\xa0");
  EXPECT_EQ(json["slots"][2]["channel"], "Rete \xe2\x82\xac");
  EXPECT_EQ(json["slots"][7]["file"], "caff\xc3\xa8.bat");
  EXPECT_EQ(json["channels"], (Json{"Rete \xe2\x82\xac", "RAI1"}));
  EXPECT_EQ(json["viewerMissing"], "C:\\Programmi\\Citt\xc3\xa0\\Vidmora.exe");
  // Braces round a single string make an array of one element, which is the form history has.
  EXPECT_EQ(json["history"], Json{"slot 3 set from \"caff\xc3\xa8\""});
  // Set only now, after the slots have been checked, because a notShown text empties the slots
  // array.
  facts.notShown = "Cannot read C:\\Citt\xe0";
  json = Parsed(ScheduleJson(schedule, facts));
  EXPECT_EQ(json["message"], "Cannot read C:\\Citt\xc3\xa0");
}

TEST(ScheduleJsonTest, TheNewestHistoryLinesOnlyAndNoSlotsWhenNotShown) {
  ScheduleJsonFacts facts = FactsAt({{2026, 12, 14}, At(12, 0)});
  for (std::size_t line = 1; line <= kJsonHistoryLines + 10; ++line)
    facts.history.push_back("line " + std::to_string(line));
  facts.notShown = "the last load failed";
  facts.viewerMissing = "viewer \"../Vidmora.exe\" not found";
  Schedule schedule;
  // Armed for half an hour after the clock, so it would be the next start if it were shown. The
  // null nextStart below proves that notShown hides what is worked out from the slots too, while
  // history and viewerMissing are still given.
  schedule.Recording(3) = {true, "seen by nobody", At(12, 30), At(13, 0), "RAI1"};
  const Json json = Parsed(ScheduleJson(schedule, facts));
  ASSERT_EQ(json["history"].size(), kJsonHistoryLines);
  EXPECT_EQ(json["history"].front(), "line 11");
  EXPECT_EQ(json["history"].back(), "line 60");
  EXPECT_EQ(json["loadFailed"], true);
  EXPECT_EQ(json["message"], "the last load failed");
  EXPECT_EQ(json["slots"], Json::array());
  EXPECT_TRUE(json["nextStart"].is_null());
  EXPECT_EQ(json["viewerMissing"], "viewer \"../Vidmora.exe\" not found");
}

TEST(ScheduleJsonTest, TheCommandLineTakesListJsonAlone) {
  using Args = std::vector<std::string>;
  // No value means that the command is well formed and needs the schedule to be answered. A usage
  // error is answered at once with exit code 2.
  EXPECT_EQ(AnswerWithoutSchedule({"--list", "--json"}), std::nullopt);
  EXPECT_TRUE(IsJsonListing({"--list", "--json"}));
  // The two words must stand alone and in this order: --json first, a word after them, or --json
  // with another command are all refused.
  for (const Args& args :
       {Args{"--json"}, Args{"--json", "--list"}, Args{"--list", "--json", "x"}, Args{"--set", "3", "--json"}}) {
    EXPECT_FALSE(IsJsonListing(args));
    const std::optional<CommandAnswer> answer = AnswerWithoutSchedule(args);
    ASSERT_TRUE(answer.has_value()) << args.front();
    EXPECT_EQ(answer->exitCode, 2) << args.front();
  }
  EXPECT_NE(UsageText().find("--list [--json]"), std::string::npos);
}

// The running window, its store in memory, its history a list.
class WindowJsonTest : public ::testing::Test {
 protected:
  // Saves a schedule with slot 12 armed before a window exists, so that StartUp has something to
  // load. The count of writes is then set back to zero, because tests compare it to see whether
  // the code under test saved anything.
  WindowJsonTest() {
    // The lines end in CR LF; the channels expected in the tests carry neither character.
    files.files["canali.txt"] = "RAI1\r\nRete 4\r\n";
    // An empty file is enough: the viewer only has to exist for viewerMissing to be null.
    files.files["../Vidmora.exe"] = "";
    Schedule stored;
    stored.Recording(12) = {true, "news", At(22, 55), At(23, 30), "Rete 4"};
    ModelFields fields(stored);
    SaveSchedule(fields, registry, files, TimeFormat{});
    registry.writes = 0;
    history.lines = {"2026-12-13 22:55:00 +0000 slot 12 start \"../Vidmora.exe\" /Minimize started"};
  }

  // The window works on the fixture's own clock, files, registry and history, so a test can change
  // them or look at them while it runs. Windows are locals of the test body and go before the
  // fixture does.
  std::unique_ptr<SchedulerWindow> MakeWindow() {
    WindowServices services{.clock = clock,
                            .files = files,
                            .makeRegistry = [this] { return registry.Borrow(); },
                            .launch =
                                [](const std::string&, const std::string&) {
                                  return LaunchResult{true, {}};
                                },
                            .format = TimeFormat{}};
    // History is optional. A window made without it lists an empty history.
    services.history = &history;
    return std::make_unique<SchedulerWindow>(view, services);
  }

  // Asks by the same command path as a second copy would. Exit code 0 is expected even after a
  // failed load, since the JSON itself carries the reason.
  Json ListJson(SchedulerWindow& window) {
    const CommandAnswer answer = AnswerInRunningWindow(window, {"--list", "--json"});
    EXPECT_EQ(answer.exitCode, 0) << answer.text;
    return Parsed(answer.text);
  }

  // The stored recording at 22:55 is still ahead of this time, so it is the next start until a
  // test arms an earlier one.
  test::FakeClock clock{At(21, 0), {2026, 12, 14}};
  test::MemoryFiles files;
  test::MemoryRegistry registry;
  test::MemoryHistory history;
  test::QuietView view;
};

TEST_F(WindowJsonTest, TheWindowsValuesWithUnsavedEditsItsChannelsAndItsHistory) {
  const auto window = MakeWindow();
  window->StartUp();
  // These calls stand for the user's typing. Nothing is saved, so "film" in the answer can only
  // come from the window's values, not from the store.
  window->TextEdited(3, Field::Name, "film");
  window->TimeEdited(3, Field::Start, At(21, 30));
  window->TimeEdited(3, Field::Stop, At(23, 0));
  window->CheckBoxToggled(3, true);
  const Json json = ListJson(*window);
  EXPECT_EQ(json["running"], true);
  EXPECT_EQ(json["loadFailed"], false);
  EXPECT_EQ(json["clock"], "2026-12-14 21:00:00");
  EXPECT_EQ(json["slots"][2]["name"], "film");
  EXPECT_EQ(json["slots"][2]["armed"], true);
  EXPECT_EQ(json["slots"][11]["channel"], "Rete 4");
  EXPECT_EQ(json["channels"], (Json{"RAI1", "Rete 4"}));
  EXPECT_EQ(json["nextStart"]["slot"], 3);
  // The unsaved slot 3 ends at 23:00 and the stored slot 12 starts at 22:55: five shared minutes
  // are an overlap.
  EXPECT_EQ(json["overlaps"], (Json{{3, 12}}));
  // Only the first line is pinned, so lines added since the start do not matter here.
  ASSERT_GE(json["history"].size(), 1U);
  EXPECT_EQ(json["history"][0], history.lines[0]);
  EXPECT_TRUE(json["viewerMissing"].is_null());
  // Neither the edits nor the listing has written to the store.
  EXPECT_EQ(registry.writes, 0);
}

// Where --list refuses, the JSON answers and says why: the page shows the
// reason rather than no answer at all. The window's values stay unshown.
TEST_F(WindowJsonTest, ALoadThatFailedIsSaidAndShowsNoSlots) {
  // One value that cannot be read fails the whole load, not just its slot.
  registry.values["tempstop5"] = "bad";
  files.files.erase("../Vidmora.exe");
  const auto window = MakeWindow();
  window->StartUp();
  const Json json = ListJson(*window);
  EXPECT_EQ(json["loadFailed"], true);
  EXPECT_NE(json["message"].get<std::string>().find("last load of the schedule failed"), std::string::npos);
  EXPECT_EQ(json["slots"], Json::array());
  // The channels come from their file, so a failed load does not take them away.
  EXPECT_EQ(json["channels"].size(), 2U);
  EXPECT_NE(json["viewerMissing"].get<std::string>().find("../Vidmora.exe"), std::string::npos);
  // The plain listing has no place for a reason beside the slots, so the same window answers it
  // with exit code 1.
  EXPECT_EQ(AnswerInRunningWindow(*window, {"--list"}).exitCode, 1);

  // A second way to fail: the store cannot be opened at all. The exception must end inside StartUp
  // and come back as the message.
  WindowServices services{.clock = clock,
                          .files = files,
                          .makeRegistry = []() -> std::unique_ptr<Registry> { throw std::runtime_error("locked"); },
                          .launch =
                              [](const std::string&, const std::string&) {
                                return LaunchResult{true, {}};
                              },
                          .format = TimeFormat{}};
  SchedulerWindow notStarted(view, services);
  notStarted.StartUp();
  const Json none = ListJson(notStarted);
  EXPECT_EQ(none["loadFailed"], true);
  EXPECT_NE(none["message"].get<std::string>().find("could not open the schedule store"), std::string::npos);
  EXPECT_EQ(none["history"], Json::array());  // no history given
}

TEST_F(WindowJsonTest, ASetFromADeviceIsWrittenToTheHistory) {
  // The offset of 3600 seconds is what appears as +0100 in the history line.
  clock.SetReading({{{2026, 12, 14}, At(21, 29, 5)}, 3600, 0, 0});
  const auto window = MakeWindow();
  window->StartUp();
  // Drops the fixture's line and whatever StartUp wrote, so that the counts below are of this
  // test's commands alone.
  history.lines.clear();
  const CommandAnswer answer = AnswerInRunningWindow(
      *window, {"--set", "3", "--from", "living-room \x1b \"phone", "armed=yes", "start=21:30", "name=a \\ b"});
  EXPECT_EQ(answer.exitCode, 0) << answer.text;
  // The sender's name and the values are quoted and escaped: the ESC byte becomes the four
  // characters \x1b, a quote gets a backslash before it, and a backslash is doubled. A sender thus
  // cannot end its quotes early or put control characters into the line. The fields keep the order
  // of the command.
  EXPECT_EQ(history.lines, std::vector<std::string>{"2026-12-14 21:29:05 +0100 slot 3 set from \"living-room \\x1b "
                                                    "\\\"phone\": armed=\"yes\" start=\"21:30\" name=\"a \\\\ b\""});
  // A bad value changes nothing and writes nothing; a --set without --from
  // (the command line's) writes no line either.
  EXPECT_EQ(AnswerInRunningWindow(*window, {"--set", "3", "--from", "phone", "start=25:00"}).exitCode, 1);
  // This does change the slot, which was armed above, so the missing line is due to the missing
  // --from and not to a lack of change.
  EXPECT_EQ(AnswerInRunningWindow(*window, {"--set", "3", "armed=no"}).exitCode, 0);
  EXPECT_EQ(history.lines.size(), 1U);
  // A --set with no field to set is a usage error, found before any schedule is looked at.
  EXPECT_EQ(AnswerWithoutSchedule({"--set", "3", "--from", "phone"})->exitCode, 2);
}

// A paired device's line carries its number; the user's own page's has
// none, so that a device that calls itself "this PC" never writes the
// user's words.
TEST_F(WindowJsonTest, ADevicesLineNamesItsNumberInAFormTheOwnersCannotTake) {
  clock.SetReading({{{2026, 12, 14}, At(21, 29, 5)}, 3600, 0, 0});
  const auto window = MakeWindow();
  window->StartUp();
  history.lines.clear();
  EXPECT_EQ(AnswerInRunningWindow(*window, {"--set", "3", "--from", "this PC", "--device", "17", "armed=yes"}).exitCode,
            0);
  EXPECT_EQ(AnswerInRunningWindow(*window, {"--set", "3", "--from", "this PC", "armed=no"}).exitCode, 0);
  // The number stands outside the quotes, where a name cannot reach. The same name "this PC" gives
  // two different lines, with "phone 17" before it or without.
  EXPECT_EQ(history.lines, (std::vector<std::string>{
                               "2026-12-14 21:29:05 +0100 slot 3 set from phone 17 \"this PC\": armed=\"yes\"",
                               "2026-12-14 21:29:05 +0100 slot 3 set from \"this PC\": armed=\"no\"",
                           }));
  // A device number must be a positive whole number, and --device does not count as a field, so
  // the last command has nothing to set.
  for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
           {"--set", "3", "--from", "p", "--device", "0", "armed=yes"},
           {"--set", "3", "--from", "p", "--device", "x7", "armed=yes"},
           {"--set", "3", "--from", "p", "--device", "7"},
       }) {
    EXPECT_EQ(AnswerWithoutSchedule(bad)->exitCode, 2) << bad[5];
  }
}

// A device that sends what the slot already holds gets the slot's line,
// and nothing is saved or written down.
TEST_F(WindowJsonTest, ARemoteSetThatChangesNothingIsNeitherSavedNorWritten) {
  const auto window = MakeWindow();
  window->StartUp();
  history.lines.clear();
  const std::vector<std::string> set = {"--set", "3", "--from", "phone", "--device", "2", "armed=yes", "start=21:30"};
  const CommandAnswer first = AnswerInRunningWindow(*window, set);
  ASSERT_EQ(first.exitCode, 0) << first.text;
  // The count after the first set is kept rather than assumed, since one save may take several
  // writes.
  const int writes = registry.writes;
  EXPECT_GT(writes, 0);
  ASSERT_EQ(history.lines.size(), 1U);
  // The same values in another order, and 21:30 written as 21:30:00: what is compared is the
  // parsed value, not the text.
  const std::vector<std::string> same = {"--set",    "3", "--from",         "phone",
                                         "--device", "2", "start=21:30:00", "armed=yes"};
  // Compares the whole answer, exit code and text, so the sender cannot tell from it that nothing
  // was saved.
  EXPECT_EQ(AnswerInRunningWindow(*window, same), first);
  EXPECT_EQ(AnswerInRunningWindow(*window, {"--set", "3", "--from", "this PC", "armed=yes"}), first);
  EXPECT_EQ(registry.writes, writes);
  EXPECT_EQ(history.lines.size(), 1U);
}

// Past 60 lines in its hour a device's changes are counted, and summed up
// in one line once the hour has ended; another device writes on meanwhile.
TEST_F(WindowJsonTest, PastSixtyLinesAnHourADevicesChangesAreSummedUp) {
  clock.SetReading({{{2026, 12, 14}, At(21, 0)}, 3600, 0, 0});
  const auto window = MakeWindow();
  window->StartUp();
  history.lines.clear();
  // Each call arms or disarms the slot: a change every time.
  std::map<int, bool> armed;
  // Flips one slot on behalf of a device. The map starts each slot at false, which matches the
  // stored schedule, where slots 3, 4 and 5 are not armed. Out of step, a call would change
  // nothing, write no line and upset the counts.
  const auto toggle = [&](int slot, const std::string& device) {
    armed[slot] = !armed[slot];
    const std::string field = armed[slot] ? "armed=yes" : "armed=no";
    const CommandAnswer answer =
        AnswerInRunningWindow(*window, {"--set", std::to_string(slot), "--from", "phone", "--device", device, field});
    EXPECT_EQ(answer.exitCode, 0) << answer.text;
  };
  // Seventy changes, one a second, from 21:00:10 to 21:01:19. The first 60 get a line each. The
  // ten beyond are i = 60 to 64 on slot 3 and 65 to 69 on slot 5, which is why the summary names
  // both slots and 10 times.
  for (int i = 0; i < kRemoteLinesPerHour + 10; ++i) {
    clock.SetReading({{{2026, 12, 14}, At(21, (10 + i) / 60, (10 + i) % 60)}, 3600, 0, 0});
    toggle(i < kRemoteLinesPerHour + 5 ? 3 : 5, "17");
  }
  EXPECT_EQ(history.lines.size(), static_cast<std::size_t>(kRemoteLinesPerHour));
  // The limit is counted per device, so device 18 still gets its own line at once.
  toggle(4, "18");
  EXPECT_EQ(history.lines.size(), static_cast<std::size_t>(kRemoteLinesPerHour) + 1);
  EXPECT_NE(history.lines.back().find("from phone 18 \"phone\""), std::string::npos) << history.lines.back();

  // Not before the hour from its first line has ended; then at any command.
  clock.SetReading({{{2026, 12, 14}, At(21, 59, 59)}, 3600, 0, 0});
  // The hour runs from the device's first line at 21:00:10, not from the full hour, so at 21:59:59
  // it has 11 seconds left and the listing adds nothing.
  ListJson(*window);
  EXPECT_EQ(history.lines.size(), static_cast<std::size_t>(kRemoteLinesPerHour) + 1);
  // Exactly one hour after the first line: the end itself already counts as past. The summary
  // bears the time at which it is written and names the start of the hour it covers.
  clock.SetReading({{{2026, 12, 14}, At(22, 0, 10)}, 3600, 0, 0});
  ListJson(*window);
  ASSERT_EQ(history.lines.size(), static_cast<std::size_t>(kRemoteLinesPerHour) + 2);
  EXPECT_EQ(history.lines.back(),
            "2026-12-14 22:00:10 +0100 slots 3, 5 set 10 more times from phone 17 \"phone\" in the hour from "
            "2026-12-14 21:00:10 +0100");
  ListJson(*window);
  EXPECT_EQ(history.lines.size(), static_cast<std::size_t>(kRemoteLinesPerHour) + 2) << "once";
  // A new hour, lines one by one again.
  toggle(3, "17");
  EXPECT_NE(history.lines.back().find("slot 3 set from phone 17"), std::string::npos) << history.lines.back();
}

TEST_F(WindowJsonTest, FromTheStoreWithNoCopyRunning) {
  history.lines.push_back("second line");
  // Answers from the registry directly, with no window. The history is passed as a pointer and may
  // be null, as in the last part of this test.
  const CommandAnswer answer = AnswerFromStore(registry, TimeFormat{}, clock, {"--list", "--json"}, &history);
  EXPECT_EQ(answer.exitCode, 0) << answer.text;
  const Json json = Parsed(answer.text);
  EXPECT_EQ(json["running"], false);
  EXPECT_EQ(json["loadFailed"], false);
  EXPECT_EQ(json["slots"][11]["name"], "news");
  EXPECT_EQ(json["nextStart"], (Json{{"slot", 12}, {"at", "2026-12-14 22:55:00"}}));
  EXPECT_EQ(json["channels"], Json::array());  // the running copy's working folder is unknown
  EXPECT_EQ(json["history"], (Json{history.lines[0], "second line"}));
  // Listing from the store only reads it.
  EXPECT_EQ(registry.writes, 0);
  // The other commands go on as ever.
  EXPECT_EQ(AnswerFromStore(registry, TimeFormat{}, clock, {"--list"}, &history).text.substr(0, 2), "1\t");

  // A store with nothing in it is not a failed load: there is no message, and only "saved" tells
  // it apart from a stored schedule.
  test::MemoryRegistry empty;
  const Json unstored = Parsed(AnswerFromStore(empty, TimeFormat{}, clock, {"--list", "--json"}, nullptr).text);
  EXPECT_EQ(json["saved"], true);
  // Nothing stored: the new schedule that a first start shows, not saved.
  EXPECT_EQ(unstored["loadFailed"], false);
  EXPECT_EQ(unstored["saved"], false);
  EXPECT_EQ(unstored["message"], nullptr);
  ASSERT_EQ(unstored["slots"].size(), 14u);
  // The new schedule comes with preset texts, here in slots 1 and 10, but with nothing armed,
  // hence no next start.
  EXPECT_EQ(unstored["slots"][0]["channel"], "SKYCinema 1");
  EXPECT_EQ(unstored["slots"][9]["file"], "rasdialdisco.bat");
  EXPECT_EQ(unstored["nextStart"], nullptr);
}

}  // namespace
}  // namespace planora
