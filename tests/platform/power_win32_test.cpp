// The computer's sleep on Windows: the keep-awake request and the wake timer
// through the real calls, and the timer set to the time that the schedule's
// logic computed.
#include "power_win32.h"

#include <gtest/gtest.h>

#include <ctime>
#include <optional>
#include <string>

#include "fake_clock.h"
#include "memory_history.h"
#include "power_keeper.h"
#include "system_clock.h"

namespace planora {
namespace {

TEST(WindowsPower, HoldsAndReleasesTheKeepAwakeRequest) {
  WindowsPower power;
  std::optional<bool> held;
  std::string failure = "(none)";
  power.HoldAwake("slot 3 \"film\"", [&](bool answer, const std::string& why) {
    held = answer;
    failure = why;
  });
  ASSERT_TRUE(held.has_value());  // answered at once
  EXPECT_TRUE(*held) << failure;
  EXPECT_EQ(failure, "");
  power.ReleaseAwake();
  // A second request after the release holds again.
  held.reset();
  power.HoldAwake("slot 11 \"auto\"", [&](bool answer, const std::string&) { held = answer; });
  EXPECT_EQ(held, std::optional<bool>(true));
}

TEST(WindowsPower, SetsTheTimerToResumeAtTheWakeTimeAndCancelsIt) {
  WindowsPower power;
  ASSERT_NE(power.timer(), nullptr);
  const long long soon = static_cast<long long>(std::time(nullptr)) + 1;
  power.WakeAt(soon);
  EXPECT_EQ(power.dueUtc(), soon);
  // Due as an absolute UTC time: it comes about a second from now.
  EXPECT_EQ(WaitForSingleObject(power.timer(), 20'000), WAIT_OBJECT_0);

  power.WakeAt(soon + 86'400);
  EXPECT_EQ(power.dueUtc(), soon + 86'400);
  power.WakeAt(std::nullopt);
  EXPECT_EQ(power.dueUtc(), std::nullopt);
}

// The logic's next start, two minutes early, through the system's own
// local-to-UTC conversion, is the timer's due time.
TEST(WindowsPower, TheTimersDueTimeIsTheOneTheScheduleGives) {
  WindowsPower power;
  test::FakeClock clock;
  test::MemoryHistory history;
  Schedule schedule;
  schedule.Recording(3) = {true, "film", TimeOfDay::FromHms(21, 30, 0), TimeOfDay::FromHms(23, 0, 0), "RAI1"};
  schedule.Recording(12) = {true, "auto", TimeOfDay::FromHms(6, 0, 0), TimeOfDay::FromHms(7, 0, 0), "RAI2"};
  const DateTime now{{2031, 3, 14}, TimeOfDay::FromHms(12, 0, 0)};
  clock.Set(now);
  {
    PowerKeeper keeper(clock, &power, &history);
    keeper.Update(schedule, {}, clock.Read());
    const long long expected = UtcSecondsOf({{2031, 3, 14}, TimeOfDay::FromHms(21, 30, 0)}) - 120;
    EXPECT_EQ(keeper.wakeUtc(), expected);
    EXPECT_EQ(power.dueUtc(), expected);
    // Slot 3 goes: tomorrow's 06:00 of slot 12.
    schedule.SetArmed(3, false);
    keeper.ScheduleChanged();
    keeper.Update(schedule, {}, clock.Read());
    EXPECT_EQ(power.dueUtc(), UtcSecondsOf({{2031, 3, 15}, TimeOfDay::FromHms(6, 0, 0)}) - 120);
  }
  ASSERT_EQ(history.lines.size(), 2u);
  EXPECT_NE(history.lines[1].find(" wake time 2031-03-15 05:58:00 "), std::string::npos) << history.lines[1];
}

// Local time to UTC through TzSpecificLocalTimeToSystemTimeEx agrees with the
// system's UTC-to-local rules.
TEST(WindowsPower, ConvertsLocalTimeAsTheClockShowsIt) {
  WindowsPower power;
  const long long utc = 1'950'000'000;
  EXPECT_EQ(power.UtcSecondsOf(LocalTimeAt(utc).local), utc);
}

}  // namespace
}  // namespace planora
