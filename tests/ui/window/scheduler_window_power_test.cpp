// The window and the computer's sleep: the keep-awake request follows the
// recordings that this process started, always after their launches, and
// the wake time follows the armed slots.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "civil_date.h"
#include "fake_clock.h"
#include "memory_store.h"
#include "power.h"
#include "quiet_view.h"
#include "scheduler_window.h"
#include "tick_pacer.h"
#include "times.h"

namespace planora {
namespace {

using test::At;

const Date kDay{2004, 8, 12};

// Writes each request into the log that the launches write into too.
class LoggingPower : public Power {
 public:
  explicit LoggingPower(std::vector<std::string>& log) : log_(log) {}
  void HoldAwake(const std::string& why, Answer answer) override {
    log_.push_back("hold " + why);
    answer(true, {});
  }
  void ReleaseAwake() override { log_.push_back("release"); }
  void WakeAt(std::optional<long long> utcSeconds) override {
    log_.push_back(utcSeconds ? "wake " + Text(FromLocalSeconds(*utcSeconds)) : "wake none");
  }
  // Local time is UTC here.
  long long UtcSecondsOf(const DateTime& local) override { return LocalSeconds(local); }
  static std::string Text(const DateTime& when) {
    return std::to_string(when.date.day) + " " + std::to_string(when.time.Hour()) + ":" +
           std::to_string(when.time.Minute());
  }

 private:
  std::vector<std::string>& log_;
};

class SchedulerWindowPowerTest : public ::testing::Test {
 protected:
  SchedulerWindowPowerTest() {
    files.files["canali.txt"] = "RAI1\r\n";
    // Slot 11, daily, from 12:10 to 12:20, stored; the window starts at 12:00.
    {
      test::QuietView first;
      SchedulerWindow setup(first, Services());
      setup.StartUp();
      setup.TextEdited(11, Field::Name, "auto");
      setup.TextEdited(11, Field::Channel, "RAI1");
      setup.TimeEdited(11, Field::Start, At(12, 10, 0));
      setup.TimeEdited(11, Field::Stop, At(12, 20, 0));
      setup.CheckBoxToggled(11, true);
      setup.SaveClicked();
    }
    log.clear();
    window = std::make_unique<SchedulerWindow>(view, Services());
    window->StartUp();
  }

  WindowServices Services() {
    WindowServices services{.clock = clock,
                            .files = files,
                            .makeRegistry = [this] { return registry.Borrow(); },
                            .launch =
                                [this](const std::string& file, const std::string& parameters) {
                                  log.push_back("launch " + file + " " + parameters);
                                  return LaunchResult{true, {}};
                                },
                            .format = TimeFormat{}};
    services.power = &power;
    return services;
  }

  void FireAt(TimeOfDay time) {
    clock.Set(DateTime{kDay, time});
    window->ServeTick(pacer.Plan(clock.Read()));
  }

  std::vector<std::string> log;
  LoggingPower power{log};
  test::FakeClock clock{At(12, 0, 0), kDay};
  test::MemoryFiles files;
  test::MemoryRegistry registry;
  test::QuietView view;
  std::unique_ptr<SchedulerWindow> window;
  TickPacer pacer;
};

TEST_F(SchedulerWindowPowerTest, TheRequestComesAfterTheStartLaunchAndGoesWithTheStop) {
  FireAt(At(12, 0, 0));
  FireAt(At(12, 0, 1));
  FireAt(At(12, 10, 0));
  FireAt(At(12, 10, 1));
  FireAt(At(12, 20, 0));
  FireAt(At(12, 20, 1));
  EXPECT_EQ(log, (std::vector<std::string>{
                     "wake 12 12:8",
                     "launch ../Vidmora.exe /Minimize /CH:\"RAI1\" /StartRecord",
                     "wake 13 12:8",  // today's start has gone: tomorrow's
                     "hold slot 11 \"auto\"",
                     "launch ../Vidmora.exe /StopRecord /Exit",
                     "release",
                 }));
}

TEST_F(SchedulerWindowPowerTest, ADisarmOrAReloadReleasesARunningRecordingsRequest) {
  const struct {
    const char* what;
    std::function<void(SchedulerWindow&)> undo;
  } cases[] = {
      {"disarm", [](SchedulerWindow& w) { w.CheckBoxToggled(11, false); }},
      {"reload",
       [this](SchedulerWindow& w) {
         registry.values["attivazione11"] = "0";
         w.ReloadClicked();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FireAt(At(12, 10, 0));
    ASSERT_EQ(log.back(), "hold slot 11 \"auto\"");
    c.undo(*window);
    FireAt(At(12, 10, 1));
    EXPECT_EQ(log, (std::vector<std::string>{"launch ../Vidmora.exe /Minimize /CH:\"RAI1\" /StartRecord",
                                             "wake 13 12:8", "hold slot 11 \"auto\"", "wake none", "release"}));
    // Armed again for the next case, a fresh window.
    registry.values["attivazione11"] = "-1";
    window = std::make_unique<SchedulerWindow>(view, Services());
    window->StartUp();
    pacer = TickPacer();
    log.clear();
  }
}

}  // namespace
}  // namespace planora
