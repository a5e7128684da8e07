// Launches handed to another thread (WindowServices::startLaunch): the window
// goes on at once, and the running recordings, the history and the power
// requests follow each result when it comes back; a stop counts at once, and
// a launch still waiting at the end is written down as abandoned.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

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

const Date kDay{2004, 8, 12};

struct Handed {
  long long id;
  LaunchQueue queue;
  std::string file;
  std::string parameters;
};

class SchedulerWindowLaunchTest : public ::testing::Test {
 protected:
  SchedulerWindowLaunchTest() {
    files.files["canali.txt"] = "RAI1\r\n";
    files.files[std::string(kViewerFile)] = "";  // the viewer is there: start-up writes no line
    // Slot 11 daily from 12:10 to 12:20, and run-file slot 8 at 12:05.
    window = std::make_unique<SchedulerWindow>(view, Services());
    window->StartUp();
    history.lines.clear();  // the line of a new schedule: these tests look at launches
    window->TextEdited(11, Field::Name, "auto");
    window->TextEdited(11, Field::Channel, "RAI1");
    window->TimeEdited(11, Field::Start, At(12, 10, 0));
    window->TimeEdited(11, Field::Stop, At(12, 20, 0));
    window->CheckBoxToggled(11, true);
    window->TextEdited(8, Field::File, "a.bat");
    window->TimeEdited(8, Field::Start, At(12, 5, 0));
    window->CheckBoxToggled(8, true);
  }

  WindowServices Services() {
    WindowServices services{.clock = clock,
                            .files = files,
                            .makeRegistry = [this] { return registry.Borrow(); },
                            .launch = [](const std::string&, const std::string&) -> LaunchResult {
                              ADD_FAILURE() << "a launch on the window's thread";
                              return {};
                            },
                            .format = TimeFormat{}};
    services.history = &history;
    services.startLaunch = [this](long long id, LaunchQueue queue, const std::string& file,
                                  const std::string& parameters) {
      handed.push_back({id, queue, file, parameters});
    };
    return services;
  }

  // Each firing stands alone: the minutes between them are no gap to catch up.
  void FireAt(TimeOfDay time) {
    clock.Set(DateTime{kDay, time});
    TickPacer pacer;
    window->ServeTick(pacer.Plan(clock.Read()));
  }

  test::FakeClock clock{At(12, 0, 0), kDay};
  test::MemoryFiles files;
  test::MemoryRegistry registry;
  test::MemoryHistory history;
  test::QuietView view;
  std::unique_ptr<SchedulerWindow> window;
  std::vector<Handed> handed;
};

TEST_F(SchedulerWindowLaunchTest, EachLaunchIsHandedToItsQueueAndCountsWhenItReturns) {
  FireAt(At(12, 5, 0));
  FireAt(At(12, 10, 0));
  ASSERT_EQ(handed.size(), 2u);
  EXPECT_EQ(handed[0].queue, LaunchQueue::Own);
  EXPECT_EQ(handed[0].file, "a.bat");
  EXPECT_EQ(handed[1].queue, LaunchQueue::Viewer);
  EXPECT_EQ(handed[1].file, "../Vidmora.exe");
  // Nothing counts before its result: the run file still waits.
  EXPECT_TRUE(history.lines.empty());
  EXPECT_TRUE(window->running().empty());
  EXPECT_EQ(window->launchesWaiting(), 2u);

  window->LaunchFinished(handed[1].id, {true, {}});
  EXPECT_EQ(window->running(), (std::set<int>{11}));
  ASSERT_EQ(history.lines.size(), 1u);
  EXPECT_NE(history.lines[0].find("12:10:00 +0000 slot 11 start"), std::string::npos) << history.lines[0];

  // The time in a line is the launch's, not the result's.
  clock.Set(DateTime{kDay, At(12, 15, 0)});
  window->LaunchFinished(handed[0].id, {false, "No program for the file"});
  ASSERT_EQ(history.lines.size(), 2u);
  EXPECT_NE(history.lines[1].find("12:05:00 +0000 slot 8 run-file \"a.bat\""), std::string::npos) << history.lines[1];
  EXPECT_NE(history.lines[1].find("failed: No program for the file"), std::string::npos) << history.lines[1];
  EXPECT_EQ(window->launchesWaiting(), 0u);
}

// A viewer just launched is still loading when its tick ends: the store's
// checkpoint (a disk sync) waits for the first second without a launch, and
// for a minute at most when every second launches.
TEST_F(SchedulerWindowLaunchTest, ACheckpointWaitsForASecondWithoutALaunchAMinuteAtMost) {
  int checkpoints = 0;
  registry.onCheckpoint = [&] { ++checkpoints; };
  FireAt(At(12, 4, 59));
  EXPECT_EQ(checkpoints, 1);  // no launch: at once
  FireAt(At(12, 5, 0));
  EXPECT_EQ(handed.size(), 1u);
  EXPECT_EQ(checkpoints, 1);  // the run file's launch goes first
  FireAt(At(12, 5, 1));
  EXPECT_EQ(checkpoints, 2);

  // A launch in every second: the 61st checkpoints after its launch.
  window->CheckBoxToggled(11, false);
  for (int s = 0; s < 61; ++s) {
    window->TimeEdited(8, Field::Start, test::Plus(At(12, 6, 0), s));
    FireAt(test::Plus(At(12, 6, 0), s));
    EXPECT_EQ(checkpoints, s < 60 ? 2 : 3) << s;
  }
  EXPECT_EQ(handed.size(), 62u);
}

TEST_F(SchedulerWindowLaunchTest, AStartReturningAfterItsStopLeavesNothingRunning) {
  FireAt(At(12, 10, 0));
  FireAt(At(12, 20, 0));
  ASSERT_EQ(handed.size(), 2u);
  EXPECT_EQ(handed[1].parameters, "/StopRecord /Exit");
  window->LaunchFinished(handed[0].id, {true, {}});
  window->LaunchFinished(handed[1].id, {true, {}});
  EXPECT_TRUE(window->running().empty());
  EXPECT_EQ(history.lines.size(), 2u);
}

TEST_F(SchedulerWindowLaunchTest, LaunchesStillWaitingAtTheEndAreWrittenDownAsAbandoned) {
  FireAt(At(12, 5, 0));
  window->EditChannelsClicked();  // no slot: no line
  ASSERT_EQ(handed.size(), 2u);
  EXPECT_EQ(handed[1].queue, LaunchQueue::Own);
  window->AbandonLaunches();
  ASSERT_EQ(history.lines.size(), 1u);
  EXPECT_NE(history.lines[0].find("slot 8 run-file \"a.bat\""), std::string::npos) << history.lines[0];
  EXPECT_NE(history.lines[0].find("failed: " + std::string(kLaunchAbandoned)), std::string::npos) << history.lines[0];
  // A result that comes back after that counts no more.
  window->LaunchFinished(handed[0].id, {true, {}});
  EXPECT_EQ(history.lines.size(), 1u);
}

}  // namespace
}  // namespace planora
