// The computer's sleep on Windows: the keep-awake request and the wake timer
// through the real calls, and the timer set to the time that the schedule's
// logic computed.
#include "power_win32.h"

#include <gtest/gtest.h>

#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "fake_clock.h"
#include "memory_history.h"
#include "power_keeper.h"
#include "system_clock.h"

namespace planora {
namespace {

// The execution state that the thread's last lasting request set, as
// SetThreadExecutionState tells it: the state before a call. The call
// that reads it is undone at once.
EXECUTION_STATE ExecutionState() {
  const EXECUTION_STATE state = SetThreadExecutionState(ES_CONTINUOUS);
  SetThreadExecutionState(state);
  return state;
}

// The system's time now, as a timer's absolute due time counts it.
long long FileTimeNow() {
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  return static_cast<long long>((static_cast<unsigned long long>(now.dwHighDateTime) << 32) | now.dwLowDateTime);
}

// How far the system time may lag the moment (in 100-ns units): it moves on
// in steps of the clock's interrupt, 15.6 ms at most.
constexpr long long kClockStep = 500'000;

// A moment in seconds since 1970 (UTC), as a timer's absolute due time counts it.
long long FileTimeOf(long long utcSeconds) { return (utcSeconds + 11'644'473'600LL) * 10'000'000LL; }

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
  // The system stays up until the release; the display may go off.
  EXPECT_EQ(ExecutionState(), static_cast<EXECUTION_STATE>(ES_CONTINUOUS | ES_SYSTEM_REQUIRED));
  power.ReleaseAwake();
  EXPECT_EQ(ExecutionState(), static_cast<EXECUTION_STATE>(ES_CONTINUOUS));
  // A second request after the release holds again.
  held.reset();
  power.HoldAwake("slot 11 \"auto\"", [&](bool answer, const std::string&) { held = answer; });
  EXPECT_EQ(held, std::optional<bool>(true));
  EXPECT_EQ(ExecutionState(), static_cast<EXECUTION_STATE>(ES_CONTINUOUS | ES_SYSTEM_REQUIRED));
}

TEST(WindowsPower, SetsTheTimerToResumeAtTheWakeTimeAndCancelsIt) {
  WindowsPower power;
  ASSERT_NE(power.timer(), nullptr);
  // Due as an absolute UTC time, one to two seconds from now: not yet
  // signalled, and signalled once the clock has reached it.
  const long long soon = static_cast<long long>(std::time(nullptr)) + 2;
  power.WakeAt(soon);
  EXPECT_EQ(power.dueUtc(), soon);
  EXPECT_EQ(WaitForSingleObject(power.timer(), 0), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_EQ(WaitForSingleObject(power.timer(), 20'000), WAIT_OBJECT_0);
  EXPECT_GE(FileTimeNow(), FileTimeOf(soon) - kClockStep);

  // Set anew, the timer waits for its new time.
  power.WakeAt(soon + 86'400);
  EXPECT_EQ(power.dueUtc(), soon + 86'400);
  EXPECT_EQ(WaitForSingleObject(power.timer(), 0), static_cast<DWORD>(WAIT_TIMEOUT));

  // Cancelled, a timer set a second or two ahead never comes.
  const long long next = static_cast<long long>(std::time(nullptr)) + 2;
  power.WakeAt(next);
  power.WakeAt(std::nullopt);
  EXPECT_EQ(power.dueUtc(), std::nullopt);
  while (FileTimeNow() < FileTimeOf(next + 1)) {
    ASSERT_EQ(WaitForSingleObject(power.timer(), 500), static_cast<DWORD>(WAIT_TIMEOUT));
  }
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
  // The wake times, and beside them at most one word on the power plan's
  // wake timers (none where they are on): the same answer for both wakes.
  std::vector<std::string> wakes;
  for (const std::string& line : history.lines) {
    if (line.find(" wake time ") != std::string::npos) wakes.push_back(line);
  }
  ASSERT_EQ(wakes.size(), 2u);
  EXPECT_NE(wakes[1].find(" wake time 2031-03-15 05:58:00 "), std::string::npos) << wakes[1];
  EXPECT_LE(history.lines.size(), 3u);
  if (history.lines.size() == 3u) {
    EXPECT_NE(history.lines[1].find(" wake timers"), std::string::npos) << history.lines[1];
  }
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
