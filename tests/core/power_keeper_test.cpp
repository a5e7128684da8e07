// The power requests that the schedule needs: awake while a recording runs and
// from the wake time to the start, the wake time two minutes before the next
// armed recording start, and only changes passed on.
#include "power_keeper.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "civil_date.h"
#include "fake_clock.h"
#include "memory_history.h"
#include "tick_pacer.h"
#include "times.h"

namespace planora {
namespace {

using test::At;
using test::FakeClock;
using test::MemoryHistory;

constexpr Date kToday{2026, 3, 14};
constexpr int kOffset = 3600;  // local time one hour ahead of UTC

// Writes each request down; answers at once, or keeps the answer for later.
class FakePower : public Power {
 public:
  void HoldAwake(const std::string& why, Answer answer) override {
    calls.push_back("hold " + why);
    if (answerLater) {
      pending = std::move(answer);
    } else {
      answer(refuse.empty(), refuse);
    }
  }
  void ReleaseAwake() override {
    calls.push_back("release");
    pending = nullptr;
  }
  void WakeAt(std::optional<long long> utcSeconds) override {
    calls.push_back(utcSeconds ? "wake " + std::to_string(*utcSeconds) : "wake none");
  }
  long long UtcSecondsOf(const DateTime& local) override {
    ++conversions;
    return LocalSeconds(local) - kOffset;
  }

  bool HasWakeTimerSetting() const override { return hasPlan; }
  std::optional<WakeTimerValues> ReadWakeTimers() override {
    ++planReads;
    return plan;
  }

  std::vector<std::string> calls;
  int conversions = 0;
  bool hasPlan = false;  // whether a power plan may forbid wake timers
  std::optional<WakeTimerValues> plan = WakeTimerValues{};
  int planReads = 0;
  bool answerLater = false;
  std::string refuse;  // the failure to answer with; empty: the request holds
  Answer pending;
};

class PowerKeeperTest : public ::testing::Test {
 protected:
  PowerKeeperTest() {
    schedule.Recording(3) = {true, "film", At(21, 30, 0), At(23, 0, 0), "RAI1"};  // one-shot
  }

  // One served tick at `time` today.
  void UpdateAt(TimeOfDay time, Date date = kToday) {
    clock.SetReading({{date, time}, kOffset, 0, 0});
    keeper.Update(schedule, running, clock.Read());
  }
  static long long Utc(TimeOfDay time) { return LocalSeconds({kToday, time}) - kOffset; }
  // The history's lines without their moments.
  std::vector<std::string> Said() const {
    std::vector<std::string> said;
    for (const std::string& line : history.lines) said.push_back(line.substr(26));
    return said;
  }

  FakeClock clock;
  MemoryHistory history;
  FakePower power;
  Schedule schedule;
  std::set<int> running;
  PowerKeeper keeper{clock, &power, &history};
};

TEST_F(PowerKeeperTest, WakesTwoMinutesBeforeTheNextStartAndTellsTheSystemOnlyOnce) {
  UpdateAt(At(12, 0, 0));
  for (int second = 1; second < 600; ++second) UpdateAt(test::Plus(At(12, 0, 0), second));
  EXPECT_EQ(power.calls, std::vector<std::string>{"wake " + std::to_string(Utc(At(21, 28, 0)))});
  EXPECT_EQ(power.conversions, 1);  // ticks where nothing changed look nothing up
  EXPECT_EQ(Said(), std::vector<std::string>{"wake time 2026-03-14 21:28:00 +0100 for slot 3 \"film\""});
  EXPECT_EQ(history.lines[0].substr(0, 26), "2026-03-14 12:00:00 +0100 ");
  EXPECT_EQ(keeper.wakeUtc(), Utc(At(21, 28, 0)));
}

// The plan is read each time a wake is set; the history hears of it only when
// its answer changes.
TEST_F(PowerKeeperTest, AWakeTimerThatThePowerPlanForbidsIsWrittenDownOncePerChange) {
  power.hasPlan = true;
  power.plan = WakeTimerValues{kWakeTimersEnabled, kWakeTimersImportantOnly};
  UpdateAt(At(12, 0, 0));
  schedule.Recording(3).start = At(20, 0, 0);  // another wake, the plan as it was
  keeper.ScheduleChanged();
  UpdateAt(At(12, 0, 1));
  power.plan.reset();  // the reading fails
  schedule.Recording(3).start = At(20, 30, 0);
  keeper.ScheduleChanged();
  UpdateAt(At(12, 0, 2));
  schedule.SetArmed(3, false);  // no wake: nothing to read
  keeper.ScheduleChanged();
  UpdateAt(At(12, 0, 3));
  EXPECT_EQ(power.planReads, 3);
  EXPECT_EQ(Said(),
            (std::vector<std::string>{
                "wake time 2026-03-14 21:28:00 +0100 for slot 3 \"film\"",
                "wake timers are off in the power plan (on battery): the computer may not wake for slot 3 \"film\"",
                "wake time 2026-03-14 19:58:00 +0100 for slot 3 \"film\"",
                "wake time 2026-03-14 20:28:00 +0100 for slot 3 \"film\"",
                "wake timers: cannot tell from the power plan whether the computer wakes for slot 3 \"film\"",
                "wake time none"}));
}

TEST_F(PowerKeeperTest, NothingArmedWakesNothing) {
  schedule.SetArmed(3, false);
  schedule.Action(7) = {true, At(13, 0, 0), ""};  // a shut-down never wakes the computer
  UpdateAt(At(12, 0, 0));
  UpdateAt(At(12, 0, 1));
  EXPECT_EQ(power.calls, std::vector<std::string>{"wake none"});
  EXPECT_EQ(Said(), std::vector<std::string>{"wake time none"});
}

TEST_F(PowerKeeperTest, AChangeOfTheScheduleMovesTheWakeTimeAndAnEqualOneSaysNothing) {
  UpdateAt(At(12, 0, 0));
  schedule.Recording(3).start = At(20, 0, 0);
  keeper.ScheduleChanged();
  UpdateAt(At(12, 0, 1));
  keeper.ScheduleChanged();  // a change that leaves the next start where it was
  schedule.Recording(3).name = "other";
  UpdateAt(At(12, 0, 2));
  schedule.SetArmed(3, false);
  keeper.ScheduleChanged();
  UpdateAt(At(12, 0, 3));
  EXPECT_EQ(power.calls, (std::vector<std::string>{"wake " + std::to_string(Utc(At(21, 28, 0))),
                                                   "wake " + std::to_string(Utc(At(19, 58, 0))), "wake none"}));
  EXPECT_EQ(Said(),
            (std::vector<std::string>{"wake time 2026-03-14 21:28:00 +0100 for slot 3 \"film\"",
                                      "wake time 2026-03-14 19:58:00 +0100 for slot 3 \"film\"", "wake time none"}));
}

// From the wake time the computer stays up for the start; the recording keeps
// it up until its stop launch; then it may sleep again.
TEST_F(PowerKeeperTest, AwakeFromTheWakeTimeThroughTheRecordingUntilItsStop) {
  schedule.Recording(11) = {true, "auto", At(21, 30, 0), At(22, 0, 0), "La 7"};  // daily, beside slot 3
  UpdateAt(At(21, 27, 59));
  EXPECT_EQ(power.calls.size(), 1u);  // the wake time alone
  UpdateAt(At(21, 28, 0));
  UpdateAt(At(21, 29, 59));
  running = {3, 11};  // both started in their second
  UpdateAt(At(21, 30, 0));
  running = {3};  // slot 11 stopped; one request for both until the last
  UpdateAt(At(22, 0, 0));
  running.clear();
  UpdateAt(At(23, 0, 0));
  UpdateAt(At(23, 0, 1));
  const std::string tomorrow = std::to_string(Utc(At(21, 28, 0)) + 86'400);
  EXPECT_EQ(power.calls, (std::vector<std::string>{"wake " + std::to_string(Utc(At(21, 28, 0))), "hold slot 3 \"film\"",
                                                   "wake " + tomorrow, "release"}));
  EXPECT_EQ(Said(),
            (std::vector<std::string>{
                "wake time 2026-03-14 21:28:00 +0100 for slot 3 \"film\"", "keep awake for slot 3 \"film\": taken",
                "wake time 2026-03-15 21:28:00 +0100 for slot 11 \"auto\"", "keep awake: released"}));
}

TEST_F(PowerKeeperTest, ARunningRecordingAsksForItsSlotAndARefusalIsWrittenOnceAndNotRepeated) {
  power.refuse = "org.freedesktop.DBus.Error.AccessDenied: not allowed";
  running = {12};
  schedule.Recording(12) = {true, "news", At(11, 0, 0), At(13, 0, 0), "RAI1"};
  UpdateAt(At(12, 0, 0));
  UpdateAt(At(12, 0, 1));
  running.clear();
  UpdateAt(At(13, 0, 0));
  running = {12};
  UpdateAt(At(13, 0, 1));
  EXPECT_EQ(power.calls, (std::vector<std::string>{"wake " + std::to_string(Utc(At(21, 28, 0))),
                                                   "hold slot 12 \"news\"", "release", "hold slot 12 \"news\""}));
  const std::string refused = "keep awake for slot 12 \"news\": not taken: " + power.refuse;
  EXPECT_EQ(Said(),
            (std::vector<std::string>{"wake time 2026-03-14 21:28:00 +0100 for slot 3 \"film\"", refused, refused}));
}

TEST_F(PowerKeeperTest, AnAnswerThatComesLaterIsWrittenWhenItComes) {
  power.answerLater = true;
  running = {3};
  UpdateAt(At(22, 0, 0));
  ASSERT_TRUE(power.pending);
  EXPECT_EQ(history.lines.size(), 1u);
  clock.Set(At(22, 0, 0, 300));
  power.pending(true, {});
  EXPECT_EQ(history.lines.back(), "2026-03-14 22:00:00 +0100 keep awake for slot 3 \"film\": taken");
}

TEST_F(PowerKeeperTest, TheProgramsEndReleasesWhatIsHeld) {
  {
    PowerKeeper ending{clock, &power, &history};
    running = {3};
    clock.SetReading({{kToday, At(22, 0, 0)}, kOffset, 0, 0});
    ending.Update(schedule, running, clock.Read());
  }
  EXPECT_EQ(power.calls.back(), "release");
  EXPECT_EQ(Said().back(), "keep awake: released");
}

TEST_F(PowerKeeperTest, AClockSetBackLooksTheNextStartUpAgain) {
  schedule.Recording(3) = {false, "film", At(21, 30, 0), At(23, 0, 0), "RAI1"};
  schedule.Recording(11) = {true, "auto", At(10, 0, 0), At(11, 0, 0), "La 7"};
  UpdateAt(At(12, 0, 0));                // tomorrow at 10:00
  UpdateAt(At(9, 0, 0));                 // set back by hand: today at 10:00 again
  UpdateAt(At(10, 0, 0));                // started: tomorrow again
  UpdateAt(At(0, 0, 0), {2026, 3, 15});  // midnight changes nothing
  const std::string tomorrow = "wake " + std::to_string(Utc(At(9, 58, 0)) + 86'400);
  EXPECT_EQ(power.calls, (std::vector<std::string>{tomorrow, "wake " + std::to_string(Utc(At(9, 58, 0))), tomorrow}));
}

}  // namespace
}  // namespace planora
