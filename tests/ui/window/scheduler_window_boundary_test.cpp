// The window's one exception boundary: whatever service fails behind a
// handler (the view, the clock, the store, the power requests), the handler
// ends in an error box and returns; nothing reaches the front end's event
// loop, where it would end the program and every recording of the night.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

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

// The services that can be made to fail, each with a message of its own.
enum class Fails { Nothing, View, Clock, Store, Power };

class FailingView : public test::QuietView {
 public:
  explicit FailingView(const Fails& fails) : fails_(fails) {}
  void ApplyTimeline(const TimelineLayout&) override { Check(); }
  void SetClockDisplay(TimeOfDay) override { Check(); }
  void Minimize() override { Check(); }

 private:
  void Check() const {
    if (fails_ == Fails::View) throw std::runtime_error("the view failed");
  }
  const Fails& fails_;
};

class FailingClock : public test::FakeClock {
 public:
  FailingClock(const Fails& fails, TimeOfDay now) : FakeClock(now), fails_(fails) {}
  TimeOfDay Now() override {
    Check();
    return FakeClock::Now();
  }
  ClockReading Read() override {
    Check();
    return FakeClock::Read();
  }

 private:
  void Check() const {
    if (fails_ == Fails::Clock) throw std::runtime_error("the clock cannot be read");
  }
  const Fails& fails_;
};

class FailingPower : public Power {
 public:
  explicit FailingPower(const Fails& fails) : fails_(fails) {}
  void HoldAwake(const std::string&, Answer answer) override {
    Check();
    answer(true, {});
  }
  void ReleaseAwake() override { Check(); }
  void WakeAt(std::optional<long long>) override { Check(); }
  long long UtcSecondsOf(const DateTime& local) override {
    Check();
    return LocalSeconds(local);
  }

 private:
  void Check() const {
    if (fails_ == Fails::Power) throw std::runtime_error("no wake timer");
  }
  const Fails& fails_;
};

struct BoundaryCase {
  const char* name;
  Fails fails;
  const char* box;
  std::function<void(SchedulerWindow&, const TickPlan&)> handler;
};

void PrintTo(const BoundaryCase& test, std::ostream* out) { *out << test.name; }

const std::vector<BoundaryCase> kCases = {
    {"CheckBoxToggled", Fails::View, "the view failed.",
     [](SchedulerWindow& window, const TickPlan&) { window.CheckBoxToggled(4, true); }},
    {"TextEdited", Fails::View, "the view failed.",
     [](SchedulerWindow& window, const TickPlan&) { window.TextEdited(3, Field::Name, "news"); }},
    {"TimeEdited", Fails::View, "the view failed.",
     [](SchedulerWindow& window, const TickPlan&) { window.TimeEdited(3, Field::Stop, At(23, 30, 0)); }},
    {"RefreshClicked", Fails::View, "the view failed.",
     [](SchedulerWindow& window, const TickPlan&) { window.RefreshClicked(); }},
    {"MinimizeClicked", Fails::View, "the view failed.",
     [](SchedulerWindow& window, const TickPlan&) { window.MinimizeClicked(); }},
    {"ClockDisplayShown", Fails::Clock, "the clock cannot be read.",
     [](SchedulerWindow& window, const TickPlan&) {
       window.ClockDisplayShown(false);
       window.ClockDisplayShown(true);
     }},
    {"TimerTick", Fails::Clock, "the clock cannot be read.",
     [](SchedulerWindow& window, const TickPlan&) { window.TimerTick(); }},
    {"ServeTickClock", Fails::Clock, "the clock cannot be read.",
     [](SchedulerWindow& window, const TickPlan& plan) { window.ServeTick(plan); }},
    {"ServeTickCheckpoint", Fails::Store, "the store is locked.",
     [](SchedulerWindow& window, const TickPlan& plan) { window.ServeTick(plan); }},
    // A new start time asks for a new wake time after the tick.
    {"ServeTickPower", Fails::Power, "no wake timer.",
     [](SchedulerWindow& window, const TickPlan& plan) {
       window.TimeEdited(3, Field::Start, At(21, 40, 0));
       window.ServeTick(plan);
     }},
};

class BoundaryFixture : public ::testing::Test {
 protected:
  BoundaryFixture() {
    files.files["canali.txt"] = "RAI1\r\n";
    files.files[std::string(kViewerFile)] = "";
    registry.onCheckpoint = [this] {
      if (fails == Fails::Store) throw std::runtime_error("the store is locked");
    };
  }

  WindowServices Services() {
    return WindowServices{
        .clock = clock,
        .files = files,
        .makeRegistry = [this] { return registry.Borrow(); },
        .launch =
            [](const std::string&, const std::string&) {
              return LaunchResult{true, {}};
            },
        .format = TimeFormat{},
        .power = &power,
    };
  }

  Fails fails = Fails::Nothing;
  FailingClock clock{fails, At(12, 0, 0)};
  test::MemoryFiles files;
  test::MemoryRegistry registry;
  FailingPower power{fails};
  FailingView view{fails};
  TickPacer pacer;
};

class SchedulerWindowBoundaryTest : public BoundaryFixture, public ::testing::WithParamInterface<BoundaryCase> {};

// A recording armed for tonight, so that the power requests have a wake time
// to ask for; then the service fails and the handler runs.
TEST_P(SchedulerWindowBoundaryTest, AFailingServiceEndsInTheErrorBox) {
  const BoundaryCase& test = GetParam();
  SchedulerWindow window(view, Services());
  window.StartUp();
  window.TimeEdited(3, Field::Start, At(21, 30, 0));
  window.TimeEdited(3, Field::Stop, At(23, 0, 0));
  window.CheckBoxToggled(3, true);
  window.ServeTick(pacer.Plan(clock.Read()));
  ASSERT_TRUE(view.errors.empty()) << view.errors.front();

  clock.Set(At(12, 0, 1));
  const TickPlan plan = pacer.Plan(clock.Read());
  fails = test.fails;
  EXPECT_NO_THROW(test.handler(window, plan));
  ASSERT_FALSE(view.errors.empty());
  for (const std::string& box : view.errors) EXPECT_EQ(box, test.box);

  // The window runs on once the service is back.
  fails = Fails::Nothing;
  view.errors.clear();
  window.RefreshClicked();
  clock.Set(At(12, 0, 2));
  window.ServeTick(pacer.Plan(clock.Read()));
  EXPECT_TRUE(view.errors.empty()) << view.errors.front();
}

INSTANTIATE_TEST_SUITE_P(EachHandler, SchedulerWindowBoundaryTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<BoundaryCase>& info) { return info.param.name; });

// Started minimised, a handler's box waits for the user's first look, as
// start-up's do: one that opened at once would stand alone on the desk.
TEST_F(BoundaryFixture, StartedMinimisedAHandlersBoxWaitsForTheFirstLook) {
  SchedulerWindow window(view, Services());
  window.StartUp(FirstShow::Minimised);
  fails = Fails::View;
  EXPECT_NO_THROW(window.RefreshClicked());
  EXPECT_TRUE(view.errors.empty());
  EXPECT_EQ(view.attention, 1);
  fails = Fails::Nothing;
  window.FirstSeen();
  EXPECT_EQ(view.errors, std::vector<std::string>{"the view failed."});
}

}  // namespace
}  // namespace planora
