// After a large gap in the clock: which recordings stop, start or are only
// disarmed, and that no action is replayed.
#include "catch_up.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "civil_date.h"
#include "fake_clock.h"
#include "tick_pacer.h"
#include "times.h"

namespace planora {
namespace {

using test::At;
using test::FakeClock;
using Effects = std::vector<std::string>;

// Writes each effect down, the announced slot with each launch, and carries
// out a disarm on the schedule as the window does.
class RecordingSink : public EffectSink {
 public:
  explicit RecordingSink(Schedule& schedule) : schedule_(schedule) {}
  void Announce(int slot, LaunchKind kind) override {
    announced_ = std::string(kind == LaunchKind::Start ? "start " : "stop ") + std::to_string(slot);
  }
  void Launch(const std::string&, const std::string& parameters) override {
    effects.push_back(announced_ + " " + parameters);
  }
  void Save() override { effects.push_back("Save"); }
  void Disarm(int slot) override {
    schedule_.SetArmed(slot, false);
    effects.push_back("Disarm " + std::to_string(slot));
  }

  Effects effects;

 private:
  Schedule& schedule_;
  std::string announced_;
};

const Date kDay{2026, 12, 14};
const Date kNextDay{2026, 12, 15};
const std::string kStopText = "/StopRecord /Exit";

long long L(Date date, TimeOfDay time) { return LocalSeconds({date, time}); }

TEST(CatchUpGap, StopsStartsOrDisarmsEachRecordingByWhereItsTimesFell) {
  const struct {
    const char* name;
    int slot;
    TimeOfDay start, stop;
    bool running;
    LocalGap gap;
    Effects effects;
  } cases[] = {
      {"one-shot running, stop in the gap",
       3,
       At(19, 0),
       At(23, 0),
       true,
       {L(kDay, At(20, 0)), L(kDay, At(23, 30))},
       {"stop 3 " + kStopText, "Disarm 3", "Save"}},
      {"daily running, stop in the gap",
       11,
       At(19, 0),
       At(23, 0),
       true,
       {L(kDay, At(20, 0)), L(kDay, At(23, 30))},
       {"stop 11 " + kStopText}},
      {"one-shot, start and stop in the gap",
       3,
       At(21, 30),
       At(23, 0),
       false,
       {L(kDay, At(20, 0)), L(kDay, At(23, 30))},
       {"Disarm 3", "Save"}},
      {"daily, start and stop in the gap",
       11,
       At(21, 30),
       At(23, 0),
       false,
       {L(kDay, At(20, 0)), L(kDay, At(23, 30))},
       {}},
      {"start in the gap, stop to come",
       3,
       At(21, 30),
       At(23, 45),
       false,
       {L(kDay, At(20, 0)), L(kDay, At(23, 30))},
       {"Save", "start 3 /Minimize /CH:\"RAI1\" /StartRecord:\"film__14-12-2026 23:30:00.mpg\""}},
      {"running, stop to come", 3, At(19, 0), At(23, 45), true, {L(kDay, At(20, 0)), L(kDay, At(23, 30))}, {}},
      {"stop in the gap but never started here",
       3,
       At(19, 0),
       At(23, 0),
       false,
       {L(kDay, At(20, 0)), L(kDay, At(23, 30))},
       {"Disarm 3", "Save"}},
      {"start at the gap's first second",
       11,
       At(20, 0, 1),
       At(23, 45),
       false,
       {L(kDay, At(20, 0)), L(kDay, At(23, 30))},
       {"Save", "start 11 /Minimize /CH:\"RAI1\" /StartRecord:\"film__14-12-2026 23:30:00.mpg\""}},
      {"start on the gap's edges: not in it",
       11,
       At(20, 0),
       At(23, 45),
       false,
       {L(kDay, At(20, 0)), L(kDay, At(23, 30))},
       {}},
      {"across midnight, start and stop in the gap",
       11,
       At(23, 30),
       At(0, 30),
       false,
       {L(kDay, At(23, 0)), L(kNextDay, At(1, 0))},
       {}},
      {"across midnight, stop to come",
       11,
       At(0, 30),
       At(2, 0),
       false,
       {L(kDay, At(23, 0)), L(kNextDay, At(1, 0))},
       {"Save", "start 11 /Minimize /CH:\"RAI1\" /StartRecord:\"film__14-12-2026 23:30:00.mpg\""}},
      {"a day and more: stopped, then started again",
       11,
       At(21, 0),
       At(23, 0),
       true,
       {L(kDay, At(22, 0)), L(kNextDay, At(21, 30))},
       {"stop 11 " + kStopText, "Save",
        "start 11 /Minimize /CH:\"RAI1\" /StartRecord:\"film__14-12-2026 23:30:00.mpg\""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Schedule schedule;
    schedule.Recording(c.slot) = {true, "film", c.start, c.stop, "RAI1"};
    std::set<int> running;
    if (c.running) running.insert(c.slot);
    FakeClock clock(At(23, 30, 0), kDay);  // the real time of the catch-up
    RecordingSink sink(schedule);
    CatchUpGap(schedule, running, c.gap, clock, TimeFormat{}, sink);
    EXPECT_EQ(sink.effects, c.effects);
  }
}

TEST(CatchUpGap, ActionsAndDisarmedSlotsAreNotReplayedAndTheAccountSaysSo) {
  Schedule schedule;
  schedule.Action(7) = {true, At(21, 0), ""};
  schedule.Action(9) = {true, At(22, 0), "beeper"};
  schedule.Action(10) = {true, At(23, 50), "later"};
  schedule.Recording(4) = {false, "auto", At(21, 0), At(23, 45), "RAI1"};
  schedule.Recording(12) = {true, "auto", At(21, 0), At(23, 45), "RAI2"};
  schedule.Recording(5) = {true, "auto", At(20, 30), At(21, 0), "RAI2"};
  FakeClock clock(At(23, 30, 0), kDay);
  RecordingSink sink(schedule);
  const std::string account =
      CatchUpGap(schedule, {}, {L(kDay, At(20, 0)), L(kDay, At(23, 30))}, clock, TimeFormat{}, sink);
  EXPECT_EQ(sink.effects, (Effects{"Disarm 5", "Save", "Save", "start 12 /Minimize /CH:\"RAI2\" /StartRecord"}));
  EXPECT_EQ(account,
            "replayed: slot 12 start; not replayed: slot 5 start and stop (disarmed), slot 7 shut-down, "
            "slot 9 run-file");
}

}  // namespace
}  // namespace planora
