// A recording that fails is told at once by a desktop notification, with the
// same reason as the history: its start's launch failed, its stop's launch
// failed, a gap's catch-up left its start out, or its viewer is missing after
// the load. Each asks for exactly one notification.
#include <gtest/gtest.h>

#include <functional>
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

const Date kDay{2026, 3, 29};

class SchedulerWindowNoticeTest : public ::testing::Test {
 public:  // the cases of a table reach them through the fixture
  SchedulerWindowNoticeTest() {
    files.files["canali.txt"] = "Rai 1\r\n";
    files.files[std::string(kViewerFile)] = "";
    // One-shot slot 3, "film" on Rai 1 from 21:00 to 23:00, stored armed.
    test::QuietView first;
    const auto window = Start(first);
    window->TextEdited(3, Field::Name, "film");
    window->TextEdited(3, Field::Channel, "Rai 1");
    window->TimeEdited(3, Field::Start, At(21, 0, 0));
    window->TimeEdited(3, Field::Stop, At(23, 0, 0));
    window->CheckBoxToggled(3, true);
    window->SaveClicked();
    notices.clear();
  }

  std::unique_ptr<SchedulerWindow> Start(WindowView& view) {
    WindowServices services{.clock = clock,
                            .files = files,
                            .makeRegistry = [this] { return registry.Borrow(); },
                            .launch =
                                [this](const std::string&, const std::string& parameters) {
                                  const bool stop = parameters == kStopParameters;
                                  return stop ? stopResult : startResult;
                                },
                            .format = TimeFormat{}};
    services.history = &history;
    services.textToUtf8 = textToUtf8;
    services.notify = [this](const std::string& summary, const std::string& body) {
      notices.push_back({summary, body});
      launchesBeforeNotice.push_back(history.lines.size());
    };
    auto window = std::make_unique<SchedulerWindow>(view, services);
    window->StartUp();
    return window;
  }

  void TickAt(SchedulerWindow& window, TimeOfDay time) {
    clock.Set(time);
    window.TimerTick();
  }

  test::FakeClock clock{At(20, 0, 0), kDay};
  test::MemoryFiles files;
  test::MemoryRegistry registry;
  test::MemoryHistory history;
  test::QuietView view;
  LaunchResult startResult{true, {}};
  LaunchResult stopResult{true, {}};
  std::function<std::string(std::string_view)> textToUtf8 = nullptr;
  std::vector<Notice> notices;
  std::vector<std::size_t> launchesBeforeNotice;  // history lines written when each notice went
};

TEST_F(SchedulerWindowNoticeTest, EachFailureAsksForOneNotificationWithTheHistorysReason) {
  struct Case {
    std::string name;
    std::function<void(SchedulerWindowNoticeTest&)> arrange;
    std::function<void(SchedulerWindowNoticeTest&, SchedulerWindow&)> act;
    std::string body;
  };
  const std::vector<Case> cases = {
      {"start failed",
       [](auto& t) {
         t.startResult = {false, "No such file or directory"};
       },
       [](auto& t, SchedulerWindow& w) { t.TickAt(w, At(21, 0, 0)); },
       "la registrazione \"film\" (slot 3, Rai 1, 21:00) non è partita: No such file or directory"},
      {"stop failed",
       [](auto& t) {
         t.stopResult = {false, "Access is denied."};
       },
       [](auto& t, SchedulerWindow& w) {
         t.TickAt(w, At(21, 0, 0));
         t.TickAt(w, At(23, 0, 0));
       },
       "la registrazione \"film\" (slot 3, Rai 1, 21:00) non è stata fermata: Access is denied."},
      {"start left out by a gap's catch-up", [](auto&) {},
       [](auto& t, SchedulerWindow& w) {
         t.clock.Set(At(23, 30, 0));
         TickPlan plan;
         plan.largeGap = true;
         plan.gapAfter = {kDay, At(20, 59, 0)};
         plan.gapSeconds = 9'060;
         plan.reason = LateReason::Resume;
         plan.serveNow = true;
         plan.reading = t.clock.Read();
         w.ServeTick(plan);
       },
       "la registrazione \"film\" (slot 3, Rai 1, 21:00) non è partita: gap of 9060 s (resume): not replayed: "
       "slot 3 start and stop (disarmed)"},
      {"viewer missing after the load", [](auto& t) { t.files.files.erase(std::string(kViewerFile)); },
       [](auto&, SchedulerWindow&) {},
       "la registrazione \"film\" (slot 3, Rai 1, 21:00) non partirà: viewer \"../Vidmora.exe\" not found: no "
       "file \"../Vidmora.exe\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SchedulerWindowNoticeTest& t = *this;
    c.arrange(t);
    const auto window = Start(view);
    c.act(t, *window);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0], (Notice{"planora", c.body}));
    // Put the fixture back for the next case: the store armed, launches fine.
    files.files[std::string(kViewerFile)] = "";
    startResult = stopResult = {true, {}};
    clock.Set(At(20, 0, 0));
    window->CheckBoxToggled(3, true);
    window->SaveClicked();
    notices.clear();
  }
}

// Said once a start, not at every load: a reload, or a store read again after
// it could not be, tells nothing new.
TEST_F(SchedulerWindowNoticeTest, AMissingViewerIsToldOnceAStartForEachArmedRecording) {
  files.files.erase(std::string(kViewerFile));
  {
    test::QuietView first;
    const auto window = Start(first);
    window->TextEdited(11, Field::Name, "tg");
    window->TextEdited(11, Field::Channel, "Rai 1");
    window->TimeEdited(11, Field::Start, At(13, 30, 0));
    window->CheckBoxToggled(11, true);
    window->SaveClicked();
  }
  notices.clear();
  const auto window = Start(view);
  window->ReloadClicked();
  window->ReloadClicked();
  ASSERT_EQ(notices.size(), 2u);
  EXPECT_NE(notices[0].body.find("\"film\" (slot 3, Rai 1, 21:00) non partirà"), std::string::npos);
  EXPECT_NE(notices[1].body.find("\"tg\" (slot 11, Rai 1, 13:30) non partirà"), std::string::npos);
}

TEST_F(SchedulerWindowNoticeTest, NothingIsToldOfWhatWorked) {
  files.files.erase(std::string(kViewerFile));
  // An unarmed recording whose viewer is missing, a run-file that fails.
  {
    test::QuietView first;
    const auto window = Start(first);
    window->CheckBoxToggled(3, false);
    window->TextEdited(8, Field::File, "a.bat");
    window->TimeEdited(8, Field::Start, At(20, 30, 0));
    window->CheckBoxToggled(8, true);
    window->SaveClicked();
  }
  notices.clear();
  startResult = {false, "No such file or directory"};
  const auto window = Start(view);
  TickAt(*window, At(20, 30, 0));
  EXPECT_TRUE(notices.empty()) << notices.front().body;
}

// The launches of a second come first: its notifications wait with its
// history lines until they are done. A Windows front end's texts are in its
// code page; the notice is UTF-8.
TEST_F(SchedulerWindowNoticeTest, ANoticeWaitsForTheSecondsLaunchesAndIsUtf8) {
  {
    test::QuietView first;
    const auto window = Start(first);
    window->TextEdited(3, Field::Name, "citt\xe0");  // "città" in Windows-1252
    window->TextEdited(4, Field::Channel, "Rai 2");
    window->TimeEdited(4, Field::Start, At(21, 0, 0));
    window->TimeEdited(4, Field::Stop, At(22, 0, 0));
    window->CheckBoxToggled(4, true);
    window->SaveClicked();
  }
  notices.clear();
  history.lines.clear();  // the first start's line of a new schedule
  textToUtf8 = [](std::string_view text) {
    std::string utf8;
    for (const char c : text) utf8 += c == '\xe0' ? std::string("à") : std::string(1, c);
    return utf8;
  };
  startResult = {false, "Accesso negato."};
  const auto window = Start(view);
  TickAt(*window, At(21, 0, 0));
  ASSERT_EQ(notices.size(), 2u);
  EXPECT_EQ(notices[0].body, "la registrazione \"città\" (slot 3, Rai 1, 21:00) non è partita: Accesso negato.");
  EXPECT_EQ(launchesBeforeNotice[0], 2u) << "a notice went before the second's last launch";
}

}  // namespace
}  // namespace planora
