// Whether the power plan lets a wake timer wake the computer, from the
// plan's values for both power sources, and a line only when that changes.
#include "wake_timers.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace planora {
namespace {

TEST(WakeTimers, OnOnlyWhenBothSourcesEnableThem) {
  struct Case {
    std::optional<WakeTimerValues> reading;
    WakeTimers answer;
  };
  const std::vector<Case> cases = {
      {WakeTimerValues{kWakeTimersEnabled, kWakeTimersEnabled}, WakeTimers::On},
      {WakeTimerValues{kWakeTimersEnabled, kWakeTimersDisabled}, WakeTimers::OffOnBattery},
      {WakeTimerValues{kWakeTimersEnabled, kWakeTimersImportantOnly}, WakeTimers::OffOnBattery},
      {WakeTimerValues{kWakeTimersDisabled, kWakeTimersEnabled}, WakeTimers::OffOnMains},
      {WakeTimerValues{kWakeTimersImportantOnly, kWakeTimersEnabled}, WakeTimers::OffOnMains},
      {WakeTimerValues{kWakeTimersDisabled, kWakeTimersImportantOnly}, WakeTimers::OffOnBoth},
      {WakeTimerValues{kWakeTimersImportantOnly, kWakeTimersImportantOnly}, WakeTimers::OffOnBoth},
      {WakeTimerValues{7, kWakeTimersEnabled}, WakeTimers::OffOnMains},  // a value not known is not "on"
      {std::nullopt, WakeTimers::CannotTell},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WakeTimersOf(c.reading), c.answer)
        << "mains " << (c.reading ? c.reading->mains : 99) << " battery " << (c.reading ? c.reading->battery : 99);
  }
}

TEST(WakeTimers, OneLinePerChangeOfTheAnswer) {
  WakeTimerWatch watch;
  std::vector<std::string> lines;
  const auto note = [&](WakeTimers answer, const char* what) {
    if (const auto line = watch.Note(answer, what)) lines.push_back(*line);
  };
  note(WakeTimers::On, "slot 3 \"film\"");  // on from the start: nothing to say
  note(WakeTimers::OffOnBattery, "slot 3 \"film\"");
  note(WakeTimers::OffOnBattery, "slot 4 \"news\"");  // the same answer for another wake
  note(WakeTimers::OffOnBoth, "slot 4 \"news\"");
  note(WakeTimers::CannotTell, "slot 4 \"news\"");
  note(WakeTimers::CannotTell, "slot 4 \"news\"");
  note(WakeTimers::OffOnMains, "slot 5 \"match\"");
  note(WakeTimers::On, "slot 5 \"match\"");
  note(WakeTimers::On, "slot 3 \"film\"");
  EXPECT_EQ(lines,
            (std::vector<std::string>{
                "wake timers are off in the power plan (on battery): the computer may not wake for slot 3 \"film\"",
                "wake timers are off in the power plan: the computer may not wake for slot 4 \"news\"",
                "wake timers: cannot tell from the power plan whether the computer wakes for slot 4 \"news\"",
                "wake timers are off in the power plan (on mains power): the computer may not wake for slot 5 "
                "\"match\"",
                "wake timers are on in the power plan",
            }));
}

}  // namespace
}  // namespace planora
