// A window started minimised, as a log-on shortcut set to "Minimised" starts
// it: start-up runs at once and the schedule fires while nobody has looked at
// the window; the error boxes wait for the first look, and the task-bar entry
// asks for it meanwhile.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fake_clock.h"
#include "memory_store.h"
#include "quiet_view.h"
#include "scheduler_window.h"
#include "times.h"

namespace planora {
namespace {

using test::At;
using test::FakeClock;
using test::MemoryFiles;
using test::MemoryRegistry;
using test::QuietView;

const std::string kFilmStart = "../Vidmora.exe /Minimize /CH:\"RAI1\" /StartRecord:\"film__12-08-2004 21:30:00.mpg\"";
const std::string kLocked = "Cannot read the schedule store registry.sqlite3: database is locked";

class MinimisedStartTest : public ::testing::Test {
 protected:
  MinimisedStartTest() {
    files.files["canali.txt"] = "RAI1\r\n";
    files.files[std::string(kViewerFile)] = "";
  }

  std::unique_ptr<SchedulerWindow> MakeWindow(QuietView& on) {
    WindowServices services{.clock = clock,
                            .files = files,
                            .makeRegistry = [this] { return registry.Borrow(); },
                            .launch =
                                [this](const std::string& file, const std::string& parameters) {
                                  launches.push_back(file + " " + parameters);
                                  return LaunchResult{true, {}};
                                },
                            .format = TimeFormat{}};
    return std::make_unique<SchedulerWindow>(on, services);
  }

  // Slot 3 armed from 21:30:00 to 23:00:00, stored by a window shown as ever.
  void StoreFilm() {
    QuietView first;
    const auto window = MakeWindow(first);
    window->StartUp();
    window->TextEdited(3, Field::Name, "film");
    window->TextEdited(3, Field::Channel, "RAI1");
    window->TimeEdited(3, Field::Start, At(21, 30, 0));
    window->TimeEdited(3, Field::Stop, At(23, 0, 0));
    window->CheckBoxToggled(3, true);
    window->SaveClicked();
    ASSERT_EQ(registry.values.at("attivazione3"), "-1");
  }

  FakeClock clock{At(21, 29, 0), {2004, 8, 12}};
  MemoryFiles files;
  MemoryRegistry registry;
  QuietView view;
  std::vector<std::string> launches;
};

TEST_F(MinimisedStartTest, StartUpRunsAtOnceAndTheScheduleFiresUnseen) {
  StoreFilm();
  const auto window = MakeWindow(view);
  window->StartUp(FirstShow::Minimised);
  EXPECT_TRUE(window->started());
  EXPECT_TRUE(window->holdsWholeSchedule());
  EXPECT_TRUE(view.boxes[3]);

  clock.Set(At(21, 30, 0));
  window->TimerTick();
  EXPECT_EQ(launches, std::vector<std::string>{kFilmStart});
  // Nothing went wrong: nothing waits, and the task-bar entry keeps still.
  EXPECT_TRUE(view.errors.empty());
  EXPECT_EQ(view.attention, 0);
  window->FirstSeen();
  EXPECT_TRUE(view.errors.empty());
}

// Each box that start-up raises waits, in order, for the window's first
// look; the task-bar entry is asked to flash once, as the first one waits.
TEST_F(MinimisedStartTest, StartUpsBoxesWaitForTheFirstLook) {
  struct Case {
    const char* what;
    bool stored;
    bool channelList;
    bool storeLocked;
    std::vector<std::string> boxes;
  };
  const Case cases[] = {
      {"a missing channel list", true, false, false, {"Cannot open file canali.txt."}},
      {"a store that cannot be read", true, true, true, {kLocked + "."}},
      {"a missing channel list and no stored schedule", false, false, false, {"Cannot open file canali.txt."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    registry.values.clear();
    registry.onRead = nullptr;
    files.files.erase("memo.txt");
    if (c.stored) StoreFilm();
    if (!c.channelList) files.files.erase("canali.txt");
    if (c.storeLocked) registry.onRead = [](const std::string&) { throw StoreUnreadable(kLocked); };
    QuietView shown;
    const auto window = MakeWindow(shown);

    window->StartUp(FirstShow::Minimised);
    EXPECT_TRUE(window->started());
    EXPECT_TRUE(shown.errors.empty()) << shown.errors.front();
    EXPECT_EQ(shown.attention, 1);
    window->FirstSeen();
    EXPECT_EQ(shown.errors, c.boxes);
    window->FirstSeen();  // a later restore opens none again
    EXPECT_EQ(shown.errors, c.boxes);
    EXPECT_EQ(shown.attention, 1);
    files.files["canali.txt"] = "RAI1\r\n";
  }
}

// A box raised while the window is still unseen (a save that failed before a
// recording start) waits behind start-up's; once the window has been seen,
// boxes open at once again. The recording starts all the same.
TEST_F(MinimisedStartTest, LaterBoxesWaitBehindStartUpsUntilTheFirstLook) {
  StoreFilm();
  files.files.erase("canali.txt");
  const auto window = MakeWindow(view);
  window->StartUp(FirstShow::Minimised);
  registry.refuse = "nomempg1";
  clock.Set(At(21, 30, 0));
  window->TimerTick();
  EXPECT_EQ(launches, std::vector<std::string>{kFilmStart});
  EXPECT_TRUE(view.errors.empty());
  EXPECT_EQ(view.attention, 1);

  window->FirstSeen();
  EXPECT_EQ(view.errors,
            (std::vector<std::string>{"Cannot open file canali.txt.", "Failed to set data for 'nomempg1'"}));
  window->SaveClicked();
  EXPECT_EQ(view.errors.size(), 3U);
  EXPECT_EQ(view.attention, 1);
}

// A window shown as ever opens its boxes at once (before it appears, as the
// front ends order it) and never asks for attention.
TEST_F(MinimisedStartTest, AWindowShownAsEverOpensItsBoxesAtOnce) {
  StoreFilm();
  files.files.erase("canali.txt");
  const auto window = MakeWindow(view);
  window->StartUp(FirstShow::Normal);
  EXPECT_EQ(view.errors, std::vector<std::string>{"Cannot open file canali.txt."});
  EXPECT_EQ(view.attention, 0);
}

// While the box of a load that failed waits unseen, the window holds a part
// of the stored schedule that nobody has looked at: a close request (from
// the task-bar entry) only minimises, and the session's end saves nothing.
// Once the user has seen the box, the close rule saves as ever.
TEST_F(MinimisedStartTest, ACloseWhileAFailedLoadIsUnseenSavesNothing) {
  StoreFilm();
  registry.values["tempstop3"] = "21.30.00";
  const auto stored = registry.values;
  const std::string notes = files.files.at("memo.txt");
  const auto window = MakeWindow(view);
  window->StartUp(FirstShow::Minimised);
  ASSERT_TRUE(window->started());

  EXPECT_FALSE(window->CloseRequested());
  window->SessionEnding();
  EXPECT_EQ(registry.values, stored);
  EXPECT_EQ(files.files.at("memo.txt"), notes);

  window->FirstSeen();
  ASSERT_EQ(view.errors, std::vector<std::string>{"'21.30.00' is not a valid time."});
  EXPECT_FALSE(window->CloseRequested());
  EXPECT_NE(registry.values, stored);
}

// A start-up whose load succeeded holds the stored schedule whole: a box
// still waiting (a missing channel list) keeps no close from saving.
TEST_F(MinimisedStartTest, ACloseAfterAWholeLoadSavesWhileABoxWaits) {
  StoreFilm();
  files.files.erase("canali.txt");
  const auto window = MakeWindow(view);
  window->StartUp(FirstShow::Minimised);
  const int before = registry.writes;
  EXPECT_FALSE(window->CloseRequested());
  EXPECT_GT(registry.writes, before);
  EXPECT_TRUE(view.errors.empty());
}

}  // namespace
}  // namespace planora
