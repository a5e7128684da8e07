// The command line without a display: parsing, the wire, the listing, the
// overlap rule, and --set against the window logic.
#include "schedule_commands.h"
#include "running_window_answer.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

#include "fake_clock.h"
#include "memory_store.h"
#include "times.h"

namespace planora {
namespace {

using test::At;
using test::FakeClock;
using test::MemoryFiles;
using test::MemoryRegistry;

using Args = std::vector<std::string>;

// A view that keeps what the controls would show.
class ControlsView : public WindowView {
 public:
  void SetClockDisplay(TimeOfDay) override {}
  void SetCheckBox(int slot, bool checked) override { boxes[slot] = checked; }
  void SetText(int slot, Field field, const std::string& text) override { texts[{slot, field}] = text; }
  void SetTime(int slot, Field field, TimeOfDay time) override { times[{slot, field}] = time; }
  void SetChannelList(int, const std::vector<std::string>&) override {}
  std::string Notes() override { return notes; }
  void SetNotes(const std::string& text) override { notes = text; }
  bool NotesModified() override { return false; }
  void ApplyTimeline(const TimelineLayout& applied) override { layout = applied; }
  void Minimize() override {}
  void RequestClose() override {}
  void ShowError(const std::string& text) override { errors.push_back(text); }
  void AskForAttention() override {}

  std::map<int, bool> boxes;
  std::map<std::pair<int, Field>, std::string> texts;
  std::map<std::pair<int, Field>, TimeOfDay> times;
  std::string notes;
  TimelineLayout layout;
  std::vector<std::string> errors;
};

// A 12-hour locale, as en_US writes times.
TimeFormat TwelveHour() {
  TimeFormat format;
  format.twelveHour = true;
  format.hourLeadingZero = false;
  return format;
}

TEST(OwnArgumentsTest, FromTheFirstDoubleDashOn) {
  EXPECT_EQ(OwnArguments({}), Args{});
  EXPECT_EQ(OwnArguments({"-session", "abc"}), Args{});
  EXPECT_EQ(OwnArguments({"-session", "abc", "--list"}), Args{"--list"});
  EXPECT_EQ(OwnArguments({"--set", "3", "name=-x"}), (Args{"--set", "3", "name=-x"}));
}

TEST(AnswerWithoutScheduleTest, ParsesTheCommandLine) {
  struct Case {
    Args args;
    std::optional<int> exitCode;  // none: the command needs the schedule
  };
  const Case cases[] = {
      {{"--list"}, std::nullopt},
      {{"--set", "3", "armed=yes", "name=film", "start=21:30", "stop=23:00", "channel=RAI1"}, std::nullopt},
      {{"--set", "7", "time=01:00", "armed=no"}, std::nullopt},
      {{"--set", "8", "file=beeper.exe"}, std::nullopt},
      // A bad value is the window's to judge, with its own message.
      {{"--set", "3", "start=25:00"}, std::nullopt},
      {{"--set", "3", "armed=maybe"}, std::nullopt},
      {{"--help"}, 0},
      {{"--version"}, 0},
      {{"--bogus"}, 2},
      {{"--list", "now"}, 2},
      {{"--help", "--list"}, 2},
      {{"--set"}, 2},
      {{"--set", "3"}, 2},
      {{"--set", "0", "armed=yes"}, 2},
      {{"--set", "15", "armed=yes"}, 2},
      {{"--set", "3x", "armed=yes"}, 2},
      {{"--set", "3", "armed"}, 2},
      {{"--set", "3", "colour=red"}, 2},
      {{"--set", "7", "name=x"}, 2},
      {{"--set", "7", "file=x"}, 2},
      {{"--set", "3", "time=21:00"}, 2},
      {{"--set", "8", "stop=21:00"}, 2},
      {{"--set", "3", "name=a", "name=b"}, 2},
      {{"--set", "3", "name=a\tb"}, 2},
      {{"--set", "3", "name=a\nb"}, 2},
      {{"--set", "3", "name=a\rb"}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const std::optional<CommandAnswer> answer = AnswerWithoutSchedule(c.args);
    ASSERT_EQ(answer.has_value(), c.exitCode.has_value());
    if (!answer) continue;
    EXPECT_EQ(answer->exitCode, *c.exitCode);
    if (answer->exitCode == 2) {
      EXPECT_TRUE(answer->text.starts_with("planora: ")) << answer->text;
      EXPECT_NE(answer->text.find(UsageText()), std::string::npos);
    }
  }
  EXPECT_EQ(AnswerWithoutSchedule({"--help"})->text, UsageText());
  EXPECT_EQ(AnswerWithoutSchedule({"--version"})->text, "planora 1.0.0\n");
}

// A message quotes what it refuses with the control characters escaped, so
// that an escape sequence never reaches the terminal and a zero byte never
// cuts the line; printable input, backslashes included, as it was typed.
TEST(ScheduleCommandsTest, UsageMessagesQuoteTheirInputWithControlsEscaped) {
  const struct {
    Args args;
    std::string line;
  } cases[] = {
      {{"--set", "3\x1b[2J", "armed=yes"}, "planora: '3\\x1b[2J' is not a slot (1-14)\n"},
      {{"--set", "3", std::string("col\0our=red", 11)}, "planora: 'col\\x00our' is not a field\n"},
      {{"--set", "3",
        "arm\x07"
        "ed"},
       "planora: 'arm\\x07ed' is not FIELD=VALUE\n"},
      {{"--li\x7fst"}, "planora: unknown option '--li\\x7fst'\n"},
      {{"--set", "3", "colour=red"}, "planora: 'colour' is not a field\n"},
      {{"--set", "3", "C:\\x1b=red"}, "planora: 'C:\\x1b' is not a field\n"},
      {{"--set", "7", "name=x"}, "planora: slot 7 has no field 'name'\n"},
      {{"--set", "3", "name=a", "name=b"}, "planora: the field 'name' is given twice\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const std::optional<CommandAnswer> answer = AnswerWithoutSchedule(c.args);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->exitCode, 2);
    EXPECT_EQ(answer->text.substr(0, answer->text.find('\n') + 1), c.line);
  }
}

TEST(CommandWireTest, ArgumentsRoundTrip) {
  const Args args = {"--set", "3", "name=film \"x\" = y", "channel=", "start=21:30"};
  const std::string line = CommandRequestLine(args);
  EXPECT_EQ(line, "command\t--set\t3\tname=film \"x\" = y\tchannel=\tstart=21:30\n");
  EXPECT_EQ(CommandRequestArguments(line), args);
  EXPECT_EQ(CommandRequestArguments("command"), Args{});
  EXPECT_EQ(CommandRequestArguments("show"), std::nullopt);
  EXPECT_EQ(CommandRequestArguments("commands\t--list"), std::nullopt);
  EXPECT_THROW(CommandRequestLine({"a\nb"}), std::invalid_argument);
}

TEST(CommandWireTest, Answers) {
  const CommandAnswer answer{1, "'25:00' is not a valid time.\n"};
  EXPECT_EQ(CommandAnswerText(answer), "1\n'25:00' is not a valid time.\n");
  EXPECT_EQ(CommandAnswerOfText(CommandAnswerText(answer)), answer);
  EXPECT_EQ(CommandAnswerText({0, ""}), "0\n");
  EXPECT_EQ(CommandAnswerOfText("0\n"), (CommandAnswer{0, ""}));
  const CommandAnswer notAnswering{1, "planora does not answer\n"};
  for (const std::string_view malformed : {"", "0", "refused\n", "x\ntext", "\n", "-1\n", "256\n", "1 \n"}) {
    EXPECT_EQ(CommandAnswerOfText(malformed), notAnswering) << malformed;
  }
}

TEST(CommandLineTimeTest, TwentyFourHoursWhateverTheLocale) {
  EXPECT_EQ(CommandLineTime("21:30"), At(21, 30));
  EXPECT_EQ(CommandLineTime("21:30:15"), At(21, 30, 15));
  EXPECT_EQ(CommandLineTime("00:00"), At(0, 0));
  for (const std::string_view bad : {"25:00", "21", "9:30 PM", "21.30", "21:60", "", "21:30:00:00", " 21:30"}) {
    try {
      CommandLineTime(bad);
      ADD_FAILURE() << bad;
    } catch (const std::runtime_error& error) {
      EXPECT_EQ(error.what(), "'" + std::string(bad) + "' is not a valid time");
    }
  }
}

// One armed recording: slot, start, stop.
struct Armed {
  int slot;
  TimeOfDay start;
  TimeOfDay stop;
};

Schedule WithArmed(const std::vector<Armed>& recordings) {
  Schedule schedule;
  for (const Armed& armed : recordings) {
    RecordingSlot& recording = schedule.Recording(armed.slot);
    recording.start = armed.start;
    recording.stop = armed.stop;
    recording.armed = true;
  }
  return schedule;
}

TEST(OverlappingRecordingsTest, SpansThatOverlapOrTouchWithinADay) {
  struct Case {
    const char* what;
    TimeOfDay now;
    std::vector<Armed> armed;
    std::vector<std::pair<int, int>> expected;
  };
  const Case cases[] = {
      {"apart", At(12, 0), {{3, At(20, 0), At(21, 0)}, {4, At(21, 0, 1), At(22, 0)}}, {}},
      {"overlapping", At(12, 0), {{3, At(20, 0), At(21, 30)}, {11, At(21, 0), At(22, 0)}}, {{3, 11}}},
      {"touching", At(12, 0), {{4, At(21, 0), At(22, 0)}, {3, At(20, 0), At(21, 0)}}, {{3, 4}}},
      {"one inside the other", At(12, 0), {{1, At(20, 0), At(23, 0)}, {2, At(21, 0), At(21, 5)}}, {{1, 2}}},
      {"a stop before its start is the next day",
       At(12, 0),
       {{3, At(23, 0), At(1, 0)}, {4, At(0, 30), At(2, 0)}},
       {{3, 4}}},
      {"past midnight, on the next day only", At(12, 0), {{3, At(23, 0), At(1, 0)}, {4, At(1, 30), At(2, 0)}}, {}},
      {"one under way since yesterday", At(0, 30), {{3, At(23, 0), At(1, 0)}, {4, At(0, 45), At(2, 0)}}, {{3, 4}}},
      {"three at once",
       At(12, 0),
       {{1, At(20, 0), At(21, 0)}, {2, At(20, 30), At(22, 0)}, {14, At(20, 45), At(20, 50)}},
       {{1, 2}, {1, 14}, {2, 14}}},
      // A one-shot recording under way is disarmed at its stop: tomorrow's
      // start of it does not count, a daily one's does.
      {"a one-shot recording counts once", At(12, 0), {{1, At(11, 0), At(13, 0)}, {2, At(10, 0), At(11, 30)}}, {}},
      {"a daily recording counts every day",
       At(12, 0),
       {{11, At(11, 0), At(13, 0)}, {2, At(10, 0), At(11, 30)}},
       {{2, 11}}},
      {"one whose span ended", At(12, 0), {{1, At(11, 0), At(11, 30)}, {11, At(11, 15), At(11, 20)}}, {{1, 11}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(OverlappingRecordings(WithArmed(c.armed), DateTime{{2026, 12, 14}, c.now}), c.expected);
  }
}

TEST(OverlappingRecordingsTest, DisarmedSlotsAndActionsDoNotCount) {
  Schedule schedule = WithArmed({{3, At(20, 0), At(22, 0)}});
  schedule.Recording(4).start = At(21, 0);
  schedule.Recording(4).stop = At(23, 0);
  schedule.Action(7).time = At(21, 0);
  schedule.SetArmed(7, true);
  EXPECT_TRUE(OverlappingRecordings(schedule, DateTime{{2026, 12, 14}, At(12, 0)}).empty());
}

TEST(ScheduleListingTest, EverySlotTheNextStartAndTheOverlaps) {
  Schedule schedule = WithArmed({{3, At(21, 30), At(23, 0)}, {11, At(22, 30), At(0, 30)}});
  schedule.Recording(3).name = "film";
  schedule.Recording(3).channel = "RAI1";
  schedule.Recording(11).channel = "Rete 4";
  schedule.Action(7).time = At(1, 0, 5);
  schedule.SetArmed(7, true);
  schedule.Action(8).file = "beeper.exe";
  schedule.Action(8).time = At(6, 0);
  const std::string listing = ScheduleListing(schedule, DateTime{{2026, 12, 14}, At(22, 0)});
  EXPECT_EQ(listing,
            "1\tonce\trecord\tno\tauto\t00:00:00\t00:00:00\tSKYCinema 1\n"
            "2\tonce\trecord\tno\tauto\t00:00:00\t00:00:00\t\n"
            "3\tonce\trecord\tyes\tfilm\t21:30:00\t23:00:00\tRAI1\n"
            "4\tonce\trecord\tno\tauto\t00:00:00\t00:00:00\t\n"
            "5\tonce\trecord\tno\tauto\t00:00:00\t00:00:00\t\n"
            "6\tonce\trecord\tno\tauto\t00:00:00\t00:00:00\t\n"
            "7\tdaily\tshutdown\tyes\t\t01:00:05\t\t\n"
            "8\tdaily\trun\tno\tbeeper.exe\t06:00:00\t\t\n"
            "9\tonce\trun\tno\trunpva\t00:00:00\t\t\n"
            "10\tonce\trun\tno\trasdialdisco.bat\t00:00:00\t\t\n"
            "11\tdaily\trecord\tyes\tauto\t22:30:00\t00:30:00\tRete 4\n"
            "12\tdaily\trecord\tno\tauto\t00:00:00\t00:00:00\t\n"
            "13\tdaily\trecord\tno\tauto\t00:00:00\t00:00:00\t\n"
            "14\tdaily\trecord\tno\tauto\t00:00:00\t00:00:00\t\n"
            "next start\t2026-12-14 22:30:00\t11\n"
            "next wake\t2026-12-14 22:28:00\n"
            "overlap\t3\t11\n");
  EXPECT_NE(
      ScheduleListing(Schedule{}, DateTime{{2026, 12, 14}, At(22, 0)}).find("next start\tnone\nnext wake\tnone\n"),
      std::string::npos);
}

// The running window, its store in memory and its clock set by hand.
class RunningWindowTest : public ::testing::Test {
 protected:
  RunningWindowTest() {
    files.files["canali.txt"] = "RAI1\r\nRAI2\r\n";
    files.files["../Vidmora.exe"] = "";
    // A whole schedule stored under the window's locale.
    Schedule stored;
    ModelFields fields(stored);
    SaveSchedule(fields, registry, files, format);
    registry.writes = 0;
  }

  std::unique_ptr<SchedulerWindow> MakeWindow() {
    WindowServices services{.clock = clock,
                            .files = files,
                            .makeRegistry = [this] { return registry.Borrow(); },
                            .launch =
                                [this](const std::string& file, const std::string& parameters) {
                                  launches.push_back(file + " " + parameters);
                                  return LaunchResult{true, {}};
                                },
                            .format = format};
    return std::make_unique<SchedulerWindow>(view, services);
  }

  FakeClock clock{At(21, 0), {2026, 12, 14}};
  MemoryFiles files;
  MemoryRegistry registry;
  TimeFormat format = TwelveHour();
  ControlsView view;
  std::vector<std::string> launches;
};

TEST_F(RunningWindowTest, SetAppliesAsTypedSavesAndFiresAtTheNextDueSecond) {
  const auto window = MakeWindow();
  window->StartUp();
  const CommandAnswer answer = AnswerInRunningWindow(
      *window, {"--set", "3", "armed=yes", "name=film", "start=21:30", "stop=23:00", "channel=RAI1"});
  EXPECT_EQ(answer, (CommandAnswer{0, "3\tonce\trecord\tyes\tfilm\t21:30:00\t23:00:00\tRAI1\n"}));
  // The controls show it, the timeline draws it, the store holds it.
  EXPECT_TRUE(view.boxes[3]);
  EXPECT_EQ(view.texts[std::make_pair(3, Field::Name)], "film");
  EXPECT_EQ(view.texts[std::make_pair(3, Field::Channel)], "RAI1");
  EXPECT_EQ(view.times[std::make_pair(3, Field::Start)], At(21, 30));
  EXPECT_EQ(view.layout.bars[2].caption, "film [9:30:00 PM - 11:00:00 PM]");
  EXPECT_EQ(view.layout.bars[2].top, TimelineRow(21, 30));
  EXPECT_EQ(registry.values["tempstart3"], "9:30:00 PM");
  EXPECT_EQ(registry.values["attivazione3"], "-1");
  EXPECT_EQ(registry.values["Csceltacanale3"], "RAI1");
  EXPECT_TRUE(view.errors.empty());
  clock.Set(At(21, 30));
  window->TimerTick();
  ASSERT_EQ(launches.size(), 1U);
  EXPECT_NE(launches[0].find("/CH:\"RAI1\""), std::string::npos) << launches[0];
}

TEST_F(RunningWindowTest, OneBadFieldChangesNothingAndOpensNoBox) {
  const auto window = MakeWindow();
  window->StartUp();
  registry.writes = 0;
  // Every field of every slot, as the listing gives them.
  const auto whole = [&] { return ScheduleListing(window->schedule(), clock.NowDateTime()); };
  const std::string before = whole();
  struct Case {
    Args args;
    std::string message;
  };
  // Good fields before and after the bad one: none of them may stay applied.
  const Case cases[] = {
      {{"--set", "3", "armed=yes", "name=film", "start=25:00"}, "'25:00' is not a valid time.\n"},
      {{"--set", "3", "stop=9:30 PM", "name=film"}, "'9:30 PM' is not a valid time.\n"},
      {{"--set", "7", "time=01:00", "armed=sure"}, "'sure' is not yes or no.\n"},
      {{"--set", "3", "start=21:30", "channel=RAI2", "stop=23:60"}, "'23:60' is not a valid time.\n"},
      {{"--set", "11", "stop=23:00", "start=21:30", "armed=maybe"}, "'maybe' is not yes or no.\n"},
      // A zero byte or an escape sequence, as the network may bring them: escaped.
      {{"--set", "3", "name=film", std::string("start=12:00\0", 12)}, "'12:00\\x00' is not a valid time.\n"},
      {{"--set", "7", "armed=\x1b[31myes"}, "'\\x1b[31myes' is not yes or no.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(AnswerInRunningWindow(*window, c.args), (CommandAnswer{1, c.message}));
    EXPECT_EQ(whole(), before);
  }
  EXPECT_EQ(registry.writes, 0);
  EXPECT_TRUE(view.errors.empty());
}

TEST_F(RunningWindowTest, ListShowsTheWindowWithItsUnsavedEditsInTwentyFourHours) {
  const auto window = MakeWindow();
  window->StartUp();
  window->TimeEdited(3, Field::Start, At(21, 30));
  window->TimeEdited(3, Field::Stop, At(23, 0));
  window->CheckBoxToggled(3, true);
  window->TimeEdited(11, Field::Start, At(22, 0));
  window->TimeEdited(11, Field::Stop, At(22, 30));
  window->CheckBoxToggled(11, true);
  const CommandAnswer answer = AnswerInRunningWindow(*window, {"--list"});
  EXPECT_EQ(answer.exitCode, 0);
  EXPECT_NE(answer.text.find("3\tonce\trecord\tyes\tauto\t21:30:00\t23:00:00\t\n"), std::string::npos) << answer.text;
  EXPECT_NE(answer.text.find("next start\t2026-12-14 21:30:00\t3\n"), std::string::npos) << answer.text;
  EXPECT_NE(answer.text.find("overlap\t3\t11\n"), std::string::npos) << answer.text;
  EXPECT_EQ(registry.writes, 0);
  // The viewer is there: nothing more is said.
  EXPECT_EQ(answer.text.find("viewer"), std::string::npos) << answer.text;
}

// A viewer missing at start-up is the list's last line, as start-up said it.
TEST_F(RunningWindowTest, ListEndsWithAViewerThatIsMissing) {
  files.files.erase("../Vidmora.exe");
  const auto window = MakeWindow();
  window->StartUp();
  const CommandAnswer answer = AnswerInRunningWindow(*window, {"--list"});
  EXPECT_EQ(answer.exitCode, 0);
  const std::string last = "viewer missing\tviewer \"../Vidmora.exe\" not found: no file \"../Vidmora.exe\"\n";
  ASSERT_GE(answer.text.size(), last.size());
  EXPECT_EQ(answer.text.substr(answer.text.size() - last.size()), last) << answer.text;
}

// Start-up runs at once in a window started minimised: the command line
// lists and sets as ever, and no box opens while the window waits unseen.
TEST_F(RunningWindowTest, AnsweredInAWindowStartedMinimised) {
  files.files.erase("canali.txt");  // start-up's box waits for the first look
  const auto window = MakeWindow();
  window->StartUp(FirstShow::Minimised);
  const CommandAnswer listed = AnswerInRunningWindow(*window, {"--list"});
  EXPECT_EQ(listed.exitCode, 0) << listed.text;
  EXPECT_EQ(listed.text.substr(0, 2), "1\t");
  const CommandAnswer set = AnswerInRunningWindow(*window, {"--set", "3", "armed=yes", "start=21:30"});
  EXPECT_EQ(set.exitCode, 0) << set.text;
  EXPECT_EQ(registry.values["attivazione3"], "-1");
  EXPECT_TRUE(view.errors.empty());
  clock.Set(At(21, 30));
  window->TimerTick();
  EXPECT_EQ(launches.size(), 1U);
}

// A start-up that could not make the store's access object has loaded
// nothing: the window holds its design values, which neither --list shows
// nor --set writes over the stored schedule.
TEST_F(RunningWindowTest, RefusedWhenStartUpCouldNotOpenTheStore) {
  WindowServices services{.clock = clock,
                          .files = files,
                          .makeRegistry = []() -> std::unique_ptr<Registry> { throw std::runtime_error("locked"); },
                          .launch =
                              [](const std::string&, const std::string&) {
                                return LaunchResult{true, {}};
                              },
                          .format = format};
  SchedulerWindow window(view, services);
  window.StartUp();
  ASSERT_FALSE(window.started());
  for (const Args& args : {Args{"--list"}, Args{"--set", "3", "armed=yes"}}) {
    const CommandAnswer answer = AnswerInRunningWindow(window, args);
    EXPECT_EQ(answer.exitCode, 1);
    EXPECT_EQ(
        answer.text,
        "planora's start-up could not open the schedule store (the window says why): nothing is listed or set.\n");
  }
  EXPECT_FALSE(window.schedule().Armed(3));
  // Help and the version need no window.
  EXPECT_EQ(AnswerInRunningWindow(window, {"--version"}).exitCode, 0);
  EXPECT_EQ(AnswerInRunningWindow(window, {"--list", "x"}).exitCode, 2);
}

TEST_F(RunningWindowTest, RefusedAfterALoadThatFailed) {
  registry.values["tempstop5"] = "bad";
  const auto window = MakeWindow();
  window->StartUp();
  ASSERT_EQ(view.errors.size(), 1U);
  registry.writes = 0;
  for (const Args& args : {Args{"--list"}, Args{"--set", "3", "armed=yes"}}) {
    const CommandAnswer answer = AnswerInRunningWindow(*window, args);
    EXPECT_EQ(answer.exitCode, 1);
    EXPECT_NE(answer.text.find("last load of the schedule failed"), std::string::npos) << answer.text;
  }
  EXPECT_EQ(registry.writes, 0);
  EXPECT_EQ(view.errors.size(), 1U);
  // A save in the window makes it whole again.
  window->SaveClicked();
  EXPECT_EQ(AnswerInRunningWindow(*window, {"--set", "3", "armed=yes"}).exitCode, 0);
}

TEST_F(RunningWindowTest, ASaveThatFailsKeepsTheEditsAndSaysSo) {
  const auto window = MakeWindow();
  window->StartUp();
  registry.refuse = "nomempg3";
  const CommandAnswer answer = AnswerInRunningWindow(*window, {"--set", "3", "name=film"});
  EXPECT_EQ(answer.exitCode, 1);
  EXPECT_NE(answer.text.find("Failed to set data for 'nomempg3'"), std::string::npos) << answer.text;
  EXPECT_EQ(window->schedule().Recording(3).name, "film");
  EXPECT_TRUE(view.errors.empty());
}

}  // namespace
}  // namespace planora
