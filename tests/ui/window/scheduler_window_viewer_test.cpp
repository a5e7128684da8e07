// Start-up looks for the viewer where every recording will start it: one that
// is missing is written down once, in the history and on standard error,
// saying where planora looked, and no box stops a scheduler started at log-in.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "fake_clock.h"
#include "memory_history.h"
#include "memory_store.h"
#include "quiet_view.h"
#include "scheduler_window.h"
#include "times.h"

namespace planora {
namespace {

using test::At;

class SchedulerWindowViewerTest : public ::testing::Test {
 protected:
  SchedulerWindowViewerTest() {
    files.files["canali.txt"] = "RAI1\r\n";
    // A schedule stored before: its load shows no box of its own.
    test::QuietView first;
    Start(first);
    reported.clear();
    history.lines.clear();
  }

  std::unique_ptr<SchedulerWindow> Start(WindowView& view) {
    WindowServices services{.clock = clock,
                            .files = files,
                            .makeRegistry = [this] { return registry.Borrow(); },
                            .launch =
                                [](const std::string&, const std::string&) {
                                  return LaunchResult{true, {}};
                                },
                            .format = TimeFormat{}};
    services.history = &history;
    services.fullPath = [this](const std::string& name) { return workingFolder + "/" + name; };
    services.reportError = [this](const std::string& text) { reported.push_back(text); };
    auto window = std::make_unique<SchedulerWindow>(view, services);
    window->StartUp();
    window->SaveClicked();
    return window;
  }

  test::FakeClock clock{At(21, 0, 0), {2026, 3, 29}};
  test::MemoryFiles files;
  test::MemoryRegistry registry;
  test::MemoryHistory history;
  test::QuietView view;
  std::string workingFolder = "/home/anna/.local/share/planora";
  std::vector<std::string> reported;  // the lines on standard error
};

TEST_F(SchedulerWindowViewerTest, AViewerThatIsThereIsNotMentioned) {
  files.files["../Vidmora.exe"] = "MZ";
  const auto window = Start(view);
  EXPECT_EQ(window->missingViewer(), std::nullopt);
  EXPECT_TRUE(history.lines.empty()) << history.lines.front();
  EXPECT_TRUE(reported.empty());
}

// The note names the file where it was looked for, quoted so that an odd
// folder name (a line break in it) keeps the line one line.
TEST_F(SchedulerWindowViewerTest, AMissingViewerIsWrittenDownOnceWithWhereItWasLookedFor) {
  struct Case {
    std::string folder;
    std::string note;
  };
  const std::vector<Case> cases = {
      {"/home/anna/.local/share/planora",
       R"(viewer "../Vidmora.exe" not found: no file "/home/anna/.local/share/planora/../Vidmora.exe")"},
      {"/tmp/two\nlines", R"(viewer "../Vidmora.exe" not found: no file "/tmp/two\nlines/../Vidmora.exe")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    workingFolder = c.folder;
    history.lines.clear();
    reported.clear();
    test::QuietView shown;
    const auto window = Start(shown);
    window->StartUp();  // start-up runs once: a second call says nothing again
    EXPECT_EQ(window->missingViewer(), c.note);
    EXPECT_EQ(history.lines, std::vector<std::string>{"2026-03-29 21:00:00 +0000 " + c.note});
    EXPECT_EQ(reported, std::vector<std::string>{c.note});
    EXPECT_TRUE(shown.errors.empty()) << shown.errors.front();
    // The scheduler runs on: the schedule loaded and saves as ever.
    EXPECT_TRUE(window->started());
  }
}

}  // namespace
}  // namespace planora
