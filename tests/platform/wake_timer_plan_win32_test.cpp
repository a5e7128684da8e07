// The power plan's "Allow wake timers" setting, read through the power plan
// functions found at run time. Wine has no power plans: there the reading
// cannot tell, and nothing fails for it.
#include "wake_timer_plan_win32.h"

#include <gtest/gtest.h>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "power_win32.h"

namespace planora {
namespace {

bool UnderWine() {
  HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

bool KnownValue(unsigned long value) {
  return value == kWakeTimersDisabled || value == kWakeTimersEnabled || value == kWakeTimersImportantOnly;
}

TEST(WakeTimerPlan, ReadsBothSourcesOrCannotTell) {
  const std::optional<WakeTimerValues> reading = ReadWakeTimerPlan();
  if (UnderWine()) {
    EXPECT_FALSE(reading.has_value());
    EXPECT_EQ(WakeTimersOf(reading), WakeTimers::CannotTell);
  } else {
    ASSERT_TRUE(reading.has_value());
    EXPECT_TRUE(KnownValue(reading->mains)) << reading->mains;
    EXPECT_TRUE(KnownValue(reading->battery)) << reading->battery;
  }
  // A second reading, with the functions already found, says the same.
  const std::optional<WakeTimerValues> again = ReadWakeTimerPlan();
  EXPECT_EQ(WakeTimersOf(again), WakeTimersOf(reading));
}

TEST(WakeTimerPlan, TheWindowsPowerReadsThePlan) {
  WindowsPower power;
  EXPECT_TRUE(power.HasWakeTimerSetting());
  EXPECT_EQ(WakeTimersOf(power.ReadWakeTimers()), WakeTimersOf(ReadWakeTimerPlan()));
}

}  // namespace
}  // namespace planora
