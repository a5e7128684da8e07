// The window when the clock jumps: skipped seconds served late with the clock
// standing on them, a large gap's catch-up of the recordings this process
// started, the real time in recording stamps, and a line of history after
// every launch.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "civil_date.h"
#include "fake_clock.h"
#include "memory_history.h"
#include "memory_store.h"
#include "quiet_view.h"
#include "scheduler_window.h"
#include "tick_pacer.h"
#include "times.h"

namespace planora {
namespace {

using test::At;
using test::FakeClock;

const Date kDay{2004, 8, 12};
const Date kNextDay{2004, 8, 13};
const std::string kViewer = "../Vidmora.exe";
const std::string kStop = "/StopRecord /Exit";

class SchedulerWindowClockTest : public ::testing::Test {
 protected:
  SchedulerWindowClockTest() {
    files.files["canali.txt"] = "RAI1\r\n";
    files.files[std::string(kViewerFile)] = "";  // the viewer is there: start-up writes no line
  }

  // A window started on a stored schedule with `arm` applied to it.
  void Start(const std::function<void(SchedulerWindow&)>& arm) {
    {
      test::QuietView first;
      SchedulerWindow setup(first, Services());
      setup.StartUp();
      arm(setup);
      setup.SaveClicked();
    }
    history.lines.clear();  // the first start's line of a new schedule
    window = std::make_unique<SchedulerWindow>(view, Services());
    window->StartUp();
    ASSERT_TRUE(view.errors.empty());
  }

  WindowServices Services() {
    WindowServices services{
        .clock = clock,
        .files = files,
        .makeRegistry = [this] { return registry.Borrow(); },
        .launch =
            [this](const std::string& file, const std::string& parameters) {
              // The history holds nothing of a launch until it has been made.
              launches.push_back(std::to_string(history.lines.size()) + " " + file + " " + parameters);
              return LaunchResult{true, {}};
            },
        .format = TimeFormat{}};
    services.history = &history;
    return services;
  }

  static void Arm(SchedulerWindow& window, int slot, TimeOfDay start, TimeOfDay stop, const std::string& name) {
    window.TextEdited(slot, Field::Name, name);
    window.TextEdited(slot, Field::Channel, "RAI1");
    window.TimeEdited(slot, Field::Start, start);
    window.TimeEdited(slot, Field::Stop, stop);
    window.CheckBoxToggled(slot, true);
  }

  // One firing of the timer with the clock as it now reads.
  void Fire() { window->ServeTick(pacer.Plan(clock.Read())); }
  void FireAt(const DateTime& when) {
    clock.Set(when);
    Fire();
  }
  void FireWith(const ClockReading& reading) {
    clock.SetReading(reading);
    Fire();
  }

  // The history line of a launch of `slot` made at `when` (offset 0).
  static std::string Line(const DateTime& when, int slot, LaunchKind kind, const std::string& parameters,
                          long long late = 0, LateReason reason = LateReason::None, int offset = 0) {
    HistoryEntry entry;
    entry.when = {when, offset};
    entry.slot = slot;
    entry.kind = kind;
    entry.file = kViewer;
    entry.parameters = parameters;
    entry.result = {true, {}};
    entry.lateSeconds = late;
    entry.reason = reason;
    return HistoryLine(entry);
  }

  FakeClock clock{At(12, 0, 0), kDay};
  test::MemoryFiles files;
  test::MemoryRegistry registry;
  test::MemoryHistory history;
  test::QuietView view;
  std::unique_ptr<SchedulerWindow> window;
  TickPacer pacer;
  std::vector<std::string> launches;  // "<history lines before it> <file> <parameters>"
};

TEST_F(SchedulerWindowClockTest, AStallServesTheSkippedSecondsLateWithTheRealTimeInTheStamp) {
  Start([](SchedulerWindow& w) {
    Arm(w, 3, At(21, 30, 0), At(21, 30, 1), "film");  // one-shot
    Arm(w, 11, At(21, 30, 2), At(22, 0, 0), "auto");  // daily
  });
  FireAt({kDay, At(21, 29, 59, 5)});
  FireAt({kDay, At(21, 30, 3, 5)});  // the event loop was busy for four seconds

  const std::string start3 = "/Minimize /CH:\"RAI1\" /StartRecord:\"film__12-08-2004 21:30:03.mpg\"";
  const std::string start11 = "/Minimize /CH:\"RAI1\" /StartRecord";
  EXPECT_EQ(launches, (std::vector<std::string>{"0 " + kViewer + " " + start3, "1 " + kViewer + " " + kStop,
                                                "2 " + kViewer + " " + start11}));
  const DateTime real{kDay, At(21, 30, 3, 5)};
  EXPECT_EQ(history.lines,
            (std::vector<std::string>{Line(real, 3, LaunchKind::Start, start3, 3, LateReason::Stall),
                                      Line(real, 3, LaunchKind::Stop, kStop, 2, LateReason::Stall),
                                      Line(real, 11, LaunchKind::Start, start11, 1, LateReason::Stall)}));
  EXPECT_FALSE(window->schedule().Armed(3));
  EXPECT_EQ(registry.values.at("attivazione3"), "0");
  EXPECT_EQ(window->running(), std::set<int>{11});
  EXPECT_EQ(view.clock, At(21, 30, 3, 5));  // the display shows the current second only
}

TEST_F(SchedulerWindowClockTest, ASecondInItsOwnTimeIsWrittenDownWithoutLateness) {
  Start([](SchedulerWindow& w) { Arm(w, 11, At(21, 30, 0), At(22, 0, 0), "auto"); });
  FireAt({kDay, At(21, 29, 59, 5)});
  FireAt({kDay, At(21, 30, 0, 5)});
  const std::string start = "/Minimize /CH:\"RAI1\" /StartRecord";
  EXPECT_EQ(history.lines, std::vector<std::string>{Line({kDay, At(21, 30, 0, 5)}, 11, LaunchKind::Start, start)});
}

TEST_F(SchedulerWindowClockTest, SummerTimeServesTheSkippedHalfHourLate) {
  Start([](SchedulerWindow& w) { Arm(w, 12, At(2, 15, 0), At(4, 0, 0), "auto"); });
  FireWith({{kDay, At(1, 59, 59, 5)}, 37'800, 1'000'000, 2'000'000});
  FireWith({{kDay, At(2, 30, 0, 5)}, 39'600, 1'001'000, 2'001'000});
  const std::string start = "/Minimize /CH:\"RAI1\" /StartRecord";
  EXPECT_EQ(history.lines, std::vector<std::string>{Line({kDay, At(2, 30, 0, 5)}, 12, LaunchKind::Start, start, 900,
                                                         LateReason::DaylightSaving, 39'600)});
}

// Suspended for three hours while a recording that this process started ran
// past its stop: the stop comes at the resume, the one-shot slot is disarmed
// and saved, and the history says what the gap replayed.
TEST_F(SchedulerWindowClockTest, AResumeStopsTheRecordingItStartedAndSkipsTheRest) {
  Start([](SchedulerWindow& w) {
    Arm(w, 3, At(21, 30, 0), At(23, 0, 0), "film");  // started, stop in the gap
    Arm(w, 4, At(22, 0, 0), At(23, 30, 0), "auto");  // start and stop in the gap
    Arm(w, 11, At(23, 0, 0), At(1, 0, 0), "auto");   // start in the gap, stop to come
    w.TimeEdited(7, Field::Start, At(22, 30, 0));    // shut-down in the gap
    w.CheckBoxToggled(7, true);
  });
  FireWith({{kDay, At(21, 29, 59, 5)}, 7200, 1'000'000, 2'000'000});
  FireWith({{kDay, At(21, 30, 0, 5)}, 7200, 1'001'000, 2'001'000});
  ASSERT_EQ(window->running(), std::set<int>{3});
  launches.clear();
  history.lines.clear();

  // Suspended at 21:30:00.5, resumed three hours later.
  FireWith({{kNextDay, At(0, 30, 1, 5)}, 7200, 1'002'000, 2'002'000 + 3 * 3'600'000});
  const std::string start11 = "/Minimize /CH:\"RAI1\" /StartRecord";
  EXPECT_EQ(launches, (std::vector<std::string>{"0 " + kViewer + " " + kStop, "1 " + kViewer + " " + start11}));
  const DateTime real{kNextDay, At(0, 30, 1, 5)};
  ASSERT_EQ(history.lines.size(), 3u);
  EXPECT_EQ(history.lines[0], Line(real, 3, LaunchKind::Stop, kStop, 5401, LateReason::Resume, 7200));
  EXPECT_EQ(history.lines[1], Line(real, 11, LaunchKind::Start, start11, 5401, LateReason::Resume, 7200));
  EXPECT_EQ(history.lines[2],
            GapLine({real, 7200}, 3 * 3600 + 1, LateReason::Resume,
                    "replayed: slot 3 stop, slot 11 start; not replayed: slot 4 start and stop (disarmed), "
                    "slot 7 shut-down"));
  EXPECT_FALSE(window->schedule().Armed(3));
  EXPECT_FALSE(window->schedule().Armed(4));
  EXPECT_TRUE(window->schedule().Armed(7));
  EXPECT_EQ(registry.values.at("attivazione3"), "0");
  EXPECT_EQ(registry.values.at("attivazione4"), "0");
  EXPECT_EQ(window->running(), std::set<int>{11});
}

// The set of running recordings follows the launches and the user: a disarm
// by hand and a reload that no longer arms a slot both forget it, and a
// recording that is not ours is not stopped after a gap.
TEST_F(SchedulerWindowClockTest, TheRunningSetFollowsLaunchesDisarmsAndReloads) {
  Start([](SchedulerWindow& w) {
    Arm(w, 11, At(21, 30, 0), At(23, 0, 0), "auto");
    Arm(w, 12, At(21, 30, 0), At(23, 0, 0), "auto");
  });
  FireAt({kDay, At(21, 29, 59, 5)});
  FireAt({kDay, At(21, 30, 0, 5)});
  EXPECT_EQ(window->running(), (std::set<int>{11, 12}));

  window->CheckBoxToggled(11, false);
  window->CheckBoxToggled(11, true);
  EXPECT_EQ(window->running(), std::set<int>{12});

  // Slot 12 disarmed in the store, then reloaded.
  registry.values["attivazione12"] = "0";
  window->ReloadClicked();
  EXPECT_TRUE(window->running().empty());

  launches.clear();
  history.lines.clear();
  // The clock set forward by hand, past both stops: the steady counts went on by a second.
  const long long steady = LocalMilliseconds({kDay, At(21, 30, 1, 5)});
  FireWith({{kDay, At(23, 30, 0, 5)}, 0, steady, steady});
  EXPECT_TRUE(launches.empty());
  ASSERT_EQ(history.lines.size(), 1u);
  EXPECT_EQ(history.lines[0], GapLine({{kDay, At(23, 30, 0, 5)}, 0}, 2 * 3600, LateReason::TimeStep,
                                      "replayed: nothing; not replayed: nothing"));
}

TEST_F(SchedulerWindowClockTest, WinterTimeFiresTheRepeatedHourOnce) {
  Start([](SchedulerWindow& w) { Arm(w, 13, At(2, 30, 0), At(2, 45, 0), "auto"); });
  ClockReading reading{{kDay, At(2, 0, 0, 5)}, 7200, 1'000'000, 2'000'000};
  for (int second = 0; second < 3 * 3600; ++second) {
    if (reading.local.time == At(3, 0, 0, 5) && reading.utcOffsetSeconds == 7200) {
      reading.local.time = At(2, 0, 0, 5);
      reading.utcOffsetSeconds = 3600;
    }
    FireWith(reading);
    reading.local.time.ms += 1000;
    reading.awakeMs += 1000;
    reading.sinceBootMs += 1000;
  }
  EXPECT_EQ(launches, (std::vector<std::string>{"0 " + kViewer + " /Minimize /CH:\"RAI1\" /StartRecord",
                                                "1 " + kViewer + " " + kStop}));
}

}  // namespace
}  // namespace planora
