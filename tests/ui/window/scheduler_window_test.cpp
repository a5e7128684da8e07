// The window's behaviour without any toolkit: a fake view records what the
// window would show, the store lives in memory, and the clock is set by hand.
#include "scheduler_window.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "fake_clock.h"
#include "memory_history.h"
#include "memory_store.h"
#include "times.h"

namespace planora {
namespace {

using test::At;
using test::FakeClock;
using test::MemoryFiles;
using test::MemoryRegistry;

class FakeView : public WindowView {
 public:
  void SetClockDisplay(TimeOfDay now) override { clock = now; }
  void SetCheckBox(int slot, bool checked) override {
    boxes.at(static_cast<std::size_t>(slot)) = checked;
    log.push_back("box " + std::to_string(slot) + (checked ? " on" : " off"));
  }
  void SetText(int slot, Field, const std::string& text) override { texts[slot] = text; }
  void SetTime(int, Field, TimeOfDay) override {}
  void SetChannelList(int slot, const std::vector<std::string>& entries) override { channelLists[slot] = entries; }
  std::string Notes() override { return notes; }
  void SetNotes(const std::string& text) override {
    notes = text;
    notesModified = false;
  }
  bool NotesModified() override { return notesModified; }
  void ApplyTimeline(const TimelineLayout& applied) override {
    ++layouts;
    layout = applied;
  }
  void Minimize() override { log.push_back("minimize"); }
  void RequestClose() override { log.push_back("close"); }
  void ShowError(const std::string& text) override { errors.push_back(text); }
  void AskForAttention() override { log.push_back("attention"); }

  std::array<bool, kSlotCount + 1> boxes{};
  std::map<int, std::string> texts;
  std::map<int, std::vector<std::string>> channelLists;
  std::string notes = "Memo1";
  bool notesModified = false;
  std::optional<TimelineLayout> layout;
  int layouts = 0;
  std::optional<TimeOfDay> clock;
  std::vector<std::string> log;
  std::vector<std::string> errors;
};

class SchedulerWindowTest : public ::testing::Test {
 protected:
  SchedulerWindowTest() {
    files.files["canali.txt"] = "RAI1\r\nRAI2\r\n";
    files.files[std::string(kViewerFile)] = "";  // the viewer is there: start-up writes no line
  }

  std::unique_ptr<SchedulerWindow> MakeWindow(FakeView& on, History* history = nullptr) {
    WindowServices services{.clock = clock,
                            .files = files,
                            // The registry lives on across windows, as it does across runs.
                            .makeRegistry = [this] { return registry.Borrow(); },
                            .launch =
                                [this](const std::string& file, const std::string& parameters) {
                                  view.log.push_back("launch " + file + " " + parameters);
                                  return LaunchResult{true, {}};
                                },
                            .format = TimeFormat{}};
    services.history = history;
    return std::make_unique<SchedulerWindow>(on, services);
  }

  // Types a recording row into `window` and arms it, as the user would.
  static void ArmRecording(SchedulerWindow& window, int slot, const std::string& name, const std::string& channel,
                           TimeOfDay start, TimeOfDay stop) {
    window.TextEdited(slot, Field::Name, name);
    window.TextEdited(slot, Field::Channel, channel);
    window.TimeEdited(slot, Field::Start, start);
    window.TimeEdited(slot, Field::Stop, stop);
    window.CheckBoxToggled(slot, true);
  }

  // A first run, then a schedule with slot 3 armed from 21:30:00 to 23:00:00, saved.
  void StoreASchedule() {
    FakeView first;
    auto window = MakeWindow(first);
    window->StartUp();
    ArmRecording(*window, 3, "film", "RAI1", At(21, 30, 0), At(23, 0, 0));
    window->SaveClicked();
    ASSERT_EQ(registry.values.at("attivazione3"), "-1");
  }

  FakeClock clock{At(12, 0, 0)};
  MemoryFiles files;
  MemoryRegistry registry;
  FakeView view;
};

// A store that holds none of the values was never saved: the window keeps a
// new schedule, lays it out, says so once in the history with the store's
// place, and counts it as loaded, so that a close stores it.
TEST_F(SchedulerWindowTest, FirstRunIsANewSchedule) {
  registry.location = "/home/anna/.config/planora/registry.sqlite3";
  test::MemoryHistory history;
  clock.Set(DateTime{{2026, 12, 14}, At(12, 0, 0)});
  auto window = MakeWindow(view, &history);
  window->StartUp();
  EXPECT_TRUE(view.errors.empty()) << view.errors.front();
  EXPECT_EQ(view.layouts, 1);
  EXPECT_EQ(view.notes, "Memo1");  // no memo.txt: the design text stays
  const Schedule& schedule = window->schedule();
  for (int slot : kRecordingSlots) EXPECT_EQ(schedule.Recording(slot).name, "auto") << slot;
  EXPECT_EQ(schedule.Recording(1).channel, "SKYCinema 1");
  EXPECT_EQ(schedule.Action(8).file, "click.aut");
  EXPECT_EQ(schedule.Action(10).file, "rasdialdisco.bat");
  for (int slot = 1; slot <= kSlotCount; ++slot) EXPECT_FALSE(schedule.Armed(slot)) << slot;
  EXPECT_TRUE(window->holdsWholeSchedule());
  EXPECT_TRUE(window->newSchedule());
  EXPECT_EQ(history.lines, std::vector<std::string>{"2026-12-14 12:00:00 +0000 no schedule was stored at "
                                                    "\"/home/anna/.config/planora/registry.sqlite3\": planora "
                                                    "starts with a new one"});
  EXPECT_EQ(registry.writes, 0);

  // Ricarica on a store that is still empty gives the new schedule again,
  // and says nothing more.
  window->TextEdited(3, Field::Name, "film");
  window->ReloadClicked();
  EXPECT_TRUE(view.errors.empty());
  EXPECT_EQ(window->schedule().Recording(3).name, "auto");
  EXPECT_EQ(history.lines.size(), 1u);

  EXPECT_FALSE(window->CloseRequested());  // minimised, and saved
  EXPECT_EQ(registry.values.at("nomempg1"), "auto");
  EXPECT_EQ(registry.values.at("Edit2"), "runpva");
  EXPECT_EQ(registry.values.at("tempstart1"), "00:00:00");
  EXPECT_EQ(files.files.at("memo.txt"), "Memo1");
  EXPECT_FALSE(window->newSchedule());

  FakeView next;
  auto again = MakeWindow(next, &history);
  again->StartUp();
  EXPECT_TRUE(next.errors.empty());
  EXPECT_FALSE(again->newSchedule());
  EXPECT_EQ(history.lines.size(), 1u);
}

// The notes of a memo.txt that is there come in with the new schedule.
TEST_F(SchedulerWindowTest, ANewScheduleTakesTheNotesThatAreThere) {
  files.files["memo.txt"] = "a\r\nb";
  auto window = MakeWindow(view);
  window->StartUp();
  EXPECT_TRUE(view.errors.empty());
  EXPECT_EQ(view.notes, "a\r\nb");
}

// A store that holds one value or more is a stored schedule, whole or not:
// a value that is missing stops the load with its message, and nothing is
// written over the store unasked.
TEST_F(SchedulerWindowTest, AStoreMissingAValueStopsTheLoadAsEver) {
  registry.values["nomempg3"] = "film";
  auto window = MakeWindow(view);
  window->StartUp();
  EXPECT_EQ(view.errors, std::vector<std::string>{"'tempstart1' is not a valid time."});
  EXPECT_EQ(view.layouts, 0);
  EXPECT_EQ(window->schedule().Recording(1).name, "nomempg1");
  EXPECT_EQ(window->schedule().Recording(3).name, "film");
  EXPECT_FALSE(window->newSchedule());
  window->SessionEnding();
  EXPECT_EQ(registry.writes, 0);
}

TEST_F(SchedulerWindowTest, StartUpRestoresAStoredSchedule) {
  StoreASchedule();
  auto window = MakeWindow(view);
  window->StartUp();
  EXPECT_TRUE(view.errors.empty());
  const RecordingSlot& slot = window->schedule().Recording(3);
  EXPECT_TRUE(slot.armed);
  EXPECT_EQ(slot.name, "film");
  EXPECT_EQ(slot.channel, "RAI1");
  EXPECT_EQ(slot.stop, At(23, 0, 0));
  EXPECT_TRUE(view.boxes[3]);
  ASSERT_TRUE(view.layout);
  EXPECT_EQ(view.layout->bars[2].top, 412);
}

TEST_F(SchedulerWindowTest, AMissingChannelListIsReportedAndStartUpGoesOn) {
  StoreASchedule();
  files.files.erase("canali.txt");
  auto window = MakeWindow(view);
  window->StartUp();
  EXPECT_EQ(view.errors, std::vector<std::string>{"Cannot open file canali.txt."});
  EXPECT_EQ(view.channelLists.count(1), 0u);  // keeps its built-in list
  EXPECT_EQ(view.channelLists[2].size(), kBuiltInChannels.size());
  EXPECT_TRUE(window->schedule().Armed(3));
  EXPECT_TRUE(view.layout);
}

TEST_F(SchedulerWindowTest, ACloseRequestSavesAndMinimisesUntilEsci) {
  StoreASchedule();
  auto window = MakeWindow(view);
  window->StartUp();
  const int before = registry.writes;
  EXPECT_FALSE(window->CloseRequested());
  EXPECT_EQ(registry.writes - before, 61);
  EXPECT_EQ(view.log.back(), "minimize");

  view.log.clear();
  window->ExitClicked();  // saves, sets the exit flag and asks to close...
  EXPECT_EQ(view.log, std::vector<std::string>{"close"});
  EXPECT_TRUE(window->CloseRequested());  // ...and the close request saves again
  EXPECT_EQ(registry.writes - before, 3 * 61);
}

TEST_F(SchedulerWindowTest, MinimizzaSavesNothing) {
  StoreASchedule();
  auto window = MakeWindow(view);
  window->StartUp();
  const int before = registry.writes;
  window->MinimizeClicked();
  EXPECT_EQ(registry.writes, before);
  EXPECT_EQ(view.log.back(), "minimize");
}

TEST_F(SchedulerWindowTest, AFailedSaveKeepsTheWindowAsItWas) {
  StoreASchedule();
  auto window = MakeWindow(view);
  window->StartUp();
  view.notes = "edited";  // edited notes are written, and fail
  view.notesModified = true;
  files.readOnly = true;
  view.log.clear();
  const int before = registry.writes;

  EXPECT_FALSE(window->CloseRequested());
  window->ExitClicked();
  EXPECT_EQ(view.errors, (std::vector<std::string>{"Cannot create file memo.txt.", "Cannot create file memo.txt."}));
  EXPECT_TRUE(view.log.empty());  // neither minimised nor closed
  EXPECT_FALSE(window->exitFlag());
  EXPECT_EQ(registry.writes, before);
}

// A store that is there but cannot be read is never taken for an absent one:
// the load fails with the reason, and nothing but "Salva" writes the store.
TEST_F(SchedulerWindowTest, AnUnreadableStoreIsWrittenOnlyBySalva) {
  StoreASchedule();
  registry.onRead = [](const std::string&) {
    throw StoreUnreadable("Cannot read the schedule store registry.sqlite3: database is locked");
  };
  auto window = MakeWindow(view);
  window->StartUp();
  EXPECT_EQ(view.errors,
            std::vector<std::string>{"Cannot read the schedule store registry.sqlite3: database is locked."});
  const int before = registry.writes;
  view.log.clear();
  EXPECT_FALSE(window->CloseRequested());
  EXPECT_EQ(view.log, std::vector<std::string>{"minimize"});
  window->SessionEnding();
  EXPECT_EQ(registry.writes, before);

  window->ExitClicked();  // ends without a save
  EXPECT_TRUE(window->exitFlag());
  EXPECT_TRUE(window->CloseRequested());
  EXPECT_EQ(registry.writes, before);
  EXPECT_EQ(registry.values.at("nomempg3"), "film");

  window->SaveClicked();  // the user's own choice
  EXPECT_GT(registry.writes, before);
}

// Once the store can be read again, a load every few seconds picks it up by
// itself and every rule comes back; an edit in the meantime stops the tries.
TEST_F(SchedulerWindowTest, AnUnreadableStoreIsLoadedAgainOnceItCanBeRead) {
  StoreASchedule();
  bool busy = true;
  registry.onRead = [&busy](const std::string&) {
    if (busy) throw StoreUnreadable("Cannot read the schedule store registry.sqlite3: database is locked");
  };
  auto window = MakeWindow(view);
  window->StartUp();
  ASSERT_EQ(view.errors.size(), 1u);
  for (int second = 1; second <= 7; ++second) {
    clock.Set(At(12, 0, second));
    window->TimerTick();
  }
  EXPECT_FALSE(window->schedule().Armed(3));  // still busy: nothing loaded, nothing said
  EXPECT_EQ(view.errors.size(), 1u);
  busy = false;
  for (int second = 8; second <= 12; ++second) {
    clock.Set(At(12, 0, second));
    window->TimerTick();
  }
  EXPECT_TRUE(window->schedule().Armed(3));
  EXPECT_EQ(window->schedule().Recording(3).name, "film");
  const int before = registry.writes;
  EXPECT_FALSE(window->CloseRequested());  // the close rule saves again
  EXPECT_GT(registry.writes, before);

  // An edit while the store is busy: the user's values, not the store's.
  busy = true;
  window->ReloadClicked();
  window->TextEdited(3, Field::Name, "typed");
  busy = false;
  for (int second = 13; second <= 30; ++second) {
    clock.Set(At(12, 0, second));
    window->TimerTick();
  }
  EXPECT_EQ(window->schedule().Recording(3).name, "typed");
}

TEST_F(SchedulerWindowTest, ACloseBeforeStartUpNeverOverwritesTheStoredSchedule) {
  StoreASchedule();
  const auto stored = registry.values;
  auto window = MakeWindow(view);
  EXPECT_FALSE(window->CloseRequested());
  window->SessionEnding();
  EXPECT_EQ(registry.values, stored);
  EXPECT_EQ(view.log, std::vector<std::string>{"minimize"});
}

TEST_F(SchedulerWindowTest, SessionEndSavesSilentlyEvenWhenTheSaveFails) {
  StoreASchedule();
  auto window = MakeWindow(view);
  window->StartUp();
  window->TextEdited(3, Field::Name, "unsaved edit");
  window->SessionEnding();
  EXPECT_EQ(registry.values.at("nomempg3"), "unsaved edit");

  files.readOnly = true;
  EXPECT_NO_THROW(window->SessionEnding());
  EXPECT_TRUE(view.errors.empty());
}

// A session end saves only a schedule that the window holds whole: a failed
// load withdraws that until a load completes or a save succeeds.
TEST_F(SchedulerWindowTest, SessionEndSavesNothingAfterAFailedLoad) {
  StoreASchedule();
  const auto good = registry.values;
  auto window = MakeWindow(view);
  window->StartUp();
  window->TextEdited(3, Field::Name, "edit");

  registry.values["tempstop3"] = "21.30.00";
  window->ReloadClicked();  // fails at tempstop3
  window->SessionEnding();
  EXPECT_EQ(registry.values.at("nomempg3"), "film");
  EXPECT_EQ(registry.values.at("tempstop3"), "21.30.00");

  registry.values = good;
  window->ReloadClicked();  // completes: the right comes back
  window->TextEdited(3, Field::Name, "after reload");
  window->SessionEnding();
  EXPECT_EQ(registry.values.at("nomempg3"), "after reload");
}

TEST_F(SchedulerWindowTest, AFailedStartUpLoadKeepsTheStoreUntilTheUserSaves) {
  StoreASchedule();
  registry.values["tempstart1"] = "21.30.00";
  const auto stored = registry.values;
  const std::string notes = files.files.at("memo.txt");
  auto window = MakeWindow(view);
  window->StartUp();
  ASSERT_EQ(view.errors, std::vector<std::string>{"'21.30.00' is not a valid time."});
  window->SessionEnding();
  EXPECT_EQ(registry.values, stored);
  EXPECT_EQ(files.files.at("memo.txt"), notes);

  window->TextEdited(3, Field::Name, "typed after the error");
  window->SaveClicked();  // the user asked for it
  window->TextEdited(3, Field::Name, "and again");
  window->SessionEnding();
  EXPECT_EQ(registry.values.at("nomempg3"), "and again");
}

// The view gets the notes as UTF-8 text; memo.txt gets its own bytes back
// while the box is untouched, and after an edit the file's encoding until a
// character that Windows-1252 cannot hold makes it UTF-8.
TEST_F(SchedulerWindowTest, NotesKeepTheirBytesAndTheirEncoding) {
  StoreASchedule();
  files.files["memo.txt"] = "caff\xE8\r\n\x81";
  auto window = MakeWindow(view);
  window->StartUp();
  EXPECT_EQ(view.notes, "caff\xC3\xA8\r\n\xC2\x81");
  view.notes = "not what the file holds";  // the box's text is not read while it is untouched
  window->SaveClicked();
  EXPECT_EQ(files.files.at("memo.txt"), "caff\xE8\r\n\x81");

  view.notes = "caff\xC3\xA8\r\n\xC2\x81\xE2\x82\xAC";  // the euro sign
  view.notesModified = true;
  window->SaveClicked();
  EXPECT_EQ(files.files.at("memo.txt"), "caff\xE8\r\n\x81\x80");

  view.notes += "\xE2\x86\x92";  // an arrow
  window->SaveClicked();
  EXPECT_EQ(files.files.at("memo.txt"), "caff\xC3\xA8\r\n\xC2\x81\xE2\x82\xAC\xE2\x86\x92");

  window->ReloadClicked();
  EXPECT_FALSE(view.notesModified);
  EXPECT_EQ(view.notes, "caff\xC3\xA8\r\n\xC2\x81\xE2\x82\xAC\xE2\x86\x92");
  EXPECT_TRUE(view.errors.empty());
}

TEST_F(SchedulerWindowTest, ACheckBoxArmsItsSlotAndLaysOutOnce) {
  StoreASchedule();
  auto window = MakeWindow(view);
  window->StartUp();
  view.layouts = 0;

  window->CheckBoxToggled(5, true);
  EXPECT_TRUE(window->schedule().Armed(5));
  EXPECT_EQ(view.layouts, 1);
  window->CheckBoxToggled(5, true);  // no change of state: nothing runs
  EXPECT_EQ(view.layouts, 1);
  window->CheckBoxToggled(5, false);
  EXPECT_FALSE(window->schedule().Armed(5));
  EXPECT_EQ(view.layouts, 2);

  window->TextEdited(5, Field::Channel, "RAI3");  // channels lay nothing out
  EXPECT_EQ(view.layouts, 2);
  window->TextEdited(5, Field::Name, "x");
  window->TimeEdited(5, Field::Stop, At(1, 0, 0));
  EXPECT_EQ(view.layouts, 4);
}

TEST_F(SchedulerWindowTest, ATickCarriesOutItsEffectsInOrder) {
  StoreASchedule();
  auto window = MakeWindow(view);
  window->StartUp();
  view.log.clear();

  clock.Set(At(21, 30, 0, 5));
  window->TimerTick();
  EXPECT_EQ(view.clock, At(21, 30, 0, 5));
  ASSERT_EQ(view.log.size(), 1u);
  EXPECT_EQ(view.log[0], "launch ../Vidmora.exe /Minimize /CH:\"RAI1\" /StartRecord:\"film__12-08-2004 21:30:00.mpg\"");

  view.log.clear();
  clock.Set(At(23, 0, 0, 5));
  window->TimerTick();
  EXPECT_EQ(view.log, (std::vector<std::string>{"launch ../Vidmora.exe /StopRecord /Exit", "box 3 off"}));
  EXPECT_FALSE(window->schedule().Armed(3));
  EXPECT_EQ(view.layout->bars[2].top, kParkedTop);  // the disarm parked the bar
  EXPECT_EQ(registry.values.at("attivazione3"), "0");
}

// The launch comes first; the clock display, showing the second the tick
// began in, comes after it, and the store's put-off work waits for a second
// without a launch.
TEST_F(SchedulerWindowTest, ATicksLaunchComesBeforeTheClockDisplayAndTheCheckpoint) {
  StoreASchedule();
  struct LoggingClockView : FakeView {
    explicit LoggingClockView(std::vector<std::string>& into) : into(into) {}
    void SetClockDisplay(TimeOfDay now) override {
      FakeView::SetClockDisplay(now);
      into.push_back("clock display");
    }
    std::vector<std::string>& into;
  } shown(view.log);
  registry.onCheckpoint = [this] { view.log.push_back("checkpoint"); };
  auto window = MakeWindow(shown);
  window->StartUp();
  view.log.clear();

  clock.Set(At(21, 30, 0, 5));
  clock.StepAfter(1, At(21, 30, 0, 9));  // the tick's later reads see the clock move on
  window->TimerTick();
  EXPECT_EQ(view.log, (std::vector<std::string>{
                          "launch ../Vidmora.exe /Minimize /CH:\"RAI1\" /StartRecord:\"film__12-08-2004 21:30:00.mpg\"",
                          "clock display"}));
  EXPECT_EQ(shown.clock, At(21, 30, 0, 5));

  view.log.clear();
  clock.Set(At(21, 30, 1, 5));
  window->TimerTick();
  EXPECT_EQ(view.log, (std::vector<std::string>{"clock display", "checkpoint"}));
}

// Between a tick and its launches comes only the save before a start: the
// history lines of its launches and the timeline that a disarm lays out again
// come after the last launch of the second, in their order.
TEST_F(SchedulerWindowTest, ATicksHistoryAndTimelineWaitForAllItsLaunches) {
  {
    FakeView first;
    auto window = MakeWindow(first);
    window->StartUp();
    ArmRecording(*window, 3, "film", "RAI1", At(21, 30, 0), At(23, 0, 0));
    ArmRecording(*window, 4, "news", "RAI2", At(23, 0, 0), At(23, 30, 0));
    window->SaveClicked();
  }
  struct LoggingHistory : History {
    explicit LoggingHistory(std::vector<std::string>& into) : into(into) {}
    void Append(const std::string& line) noexcept override {
      into.push_back(line.find(" slot 3 stop ") != std::string::npos    ? "history 3 stop"
                     : line.find(" slot 4 start ") != std::string::npos ? "history 4 start"
                                                                        : "history " + line);
    }
    std::vector<std::string>& into;
  } history(view.log);
  struct LoggingTimelineView : FakeView {
    explicit LoggingTimelineView(std::vector<std::string>& into) : into(into) {}
    void ApplyTimeline(const TimelineLayout& applied) override {
      FakeView::ApplyTimeline(applied);
      into.push_back("timeline");
    }
    std::vector<std::string>& into;
  } shown(view.log);
  auto window = MakeWindow(shown, &history);
  window->StartUp();
  view.log.clear();
  shown.log.clear();

  clock.Set(At(22, 59, 59, 5));
  TickPacer pacer;
  pacer.Plan(clock.Read());
  clock.Set(At(23, 0, 1, 5));
  // A firing a second late: 23:00:00 is served late, then 23:00:01.
  window->ServeTick(pacer.Plan(clock.Read()));
  EXPECT_EQ(view.log, (std::vector<std::string>{
                          "launch ../Vidmora.exe /StopRecord /Exit",
                          "launch ../Vidmora.exe /Minimize /CH:\"RAI2\" /StartRecord:\"news__12-08-2004 23:00:01.mpg\"",
                          "history 3 stop", "history 4 start", "timeline"}));
  EXPECT_EQ(shown.log, std::vector<std::string>{"box 3 off"});
  EXPECT_EQ(shown.layout->bars[2].top, kParkedTop);  // the disarm's layout, once
  EXPECT_EQ(registry.values.at("attivazione3"), "0");
}

// A display that cannot be seen is not set; it is set at once when it can be
// seen again. The schedule fires all the same.
TEST_F(SchedulerWindowTest, TheClockDisplayIsSetOnlyWhileItCanBeSeen) {
  StoreASchedule();
  auto window = MakeWindow(view);
  window->StartUp();
  view.log.clear();
  clock.Set(At(21, 29, 59, 5));
  window->TimerTick();
  EXPECT_EQ(view.clock, At(21, 29, 59, 5));

  window->ClockDisplayShown(false);
  clock.Set(At(21, 30, 0, 5));
  window->TimerTick();
  EXPECT_EQ(view.clock, At(21, 29, 59, 5));
  EXPECT_EQ(view.log.size(), 1u);  // the start

  clock.Set(At(21, 30, 0, 700));
  window->ClockDisplayShown(true);
  EXPECT_EQ(view.clock, At(21, 30, 0, 700));
  clock.Set(At(21, 30, 0, 800));
  window->ClockDisplayShown(true);  // already seen: nothing to set
  EXPECT_EQ(view.clock, At(21, 30, 0, 700));
  clock.Set(At(21, 30, 1, 5));
  window->TimerTick();
  EXPECT_EQ(view.clock, At(21, 30, 1, 5));
}

// The save records the schedule; the launch is what the user asked for. A
// store that refuses the save before a start (another program holds it, a
// full disk) shows its error after the start, which the history line of that
// start tells too; the rest of the second is served as well.
TEST_F(SchedulerWindowTest, AFailedSaveInATickIsShownAfterTheStartItPrecedes) {
  StoreASchedule();
  test::MemoryHistory history;
  auto window = MakeWindow(view, &history);
  window->StartUp();
  // Slot 4 starts in the same second, after slot 3 in tick order.
  ArmRecording(*window, 4, "auto", "RAI2", At(21, 30, 0), At(22, 0, 0));
  view.log.clear();
  registry.refuse = "nomempg1";
  clock.Set(At(21, 30, 0));
  window->TimerTick();
  EXPECT_EQ(view.log, (std::vector<std::string>{
                          "launch ../Vidmora.exe /Minimize /CH:\"RAI1\" /StartRecord:\"film__12-08-2004 21:30:00.mpg\"",
                          "launch ../Vidmora.exe /Minimize /CH:\"RAI2\" /StartRecord"}));
  EXPECT_EQ(view.errors, std::vector<std::string>{"Failed to set data for 'nomempg1'"});
  ASSERT_EQ(history.lines.size(), 2u);
  for (const std::string& line : history.lines) {
    EXPECT_TRUE(line.ends_with("started; schedule not saved: Failed to set data for 'nomempg1'")) << line;
  }
}

TEST_F(SchedulerWindowTest, EditChannelsHandsTheListToTheLauncher) {
  auto window = MakeWindow(view);
  window->EditChannelsClicked();
  EXPECT_EQ(view.log, std::vector<std::string>{"launch canali.txt "});
}

// The launcher's result (not started) is not looked at.
TEST_F(SchedulerWindowTest, EditChannelsIgnoresTheLaunchersResult) {
  std::vector<std::pair<std::string, std::string>> launches;
  // No registry: start-up does not run here.
  WindowServices services{.clock = clock,
                          .files = files,
                          .makeRegistry = [] { return std::unique_ptr<Registry>(); },
                          .launch =
                              [&](const std::string& file, const std::string& parameters) {
                                launches.emplace_back(file, parameters);
                                return LaunchResult{false, "No such file or directory"};
                              },
                          .format = TimeFormat{}};
  SchedulerWindow window(view, services);
  window.EditChannelsClicked();
  EXPECT_EQ(launches, (std::vector<std::pair<std::string, std::string>>{{"canali.txt", ""}}));
  EXPECT_TRUE(view.errors.empty());
}

TEST(ErrorBoxText, AddsAFullStopOnlyAfterCharactersAboveIt) {
  const struct {
    const char* message;
    const char* shown;
  } cases[] = {
      {"Cannot create file memo.txt", "Cannot create file memo.txt."},
      {"'' is not a valid boolean value", "'' is not a valid boolean value."},
      {"Invalid data type for 'nomempg1'", "Invalid data type for 'nomempg1'"},
      {"done.", "done."},
      {"what!", "what!"},
      {"x-", "x-"},
      {"x/", "x/."},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ErrorBoxText(c.message), c.shown);
}

}  // namespace
}  // namespace planora
