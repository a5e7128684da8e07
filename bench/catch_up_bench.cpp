// Cost of a caught-up hour: the pacer's plan for the hour that summer time
// skips, and 3600 seconds served in one go through the engine with all
// fourteen slots armed, each second with the clock standing on it. And the
// catch-up after a three-hour suspend, which serves no second at all.
#include <benchmark/benchmark.h>

#include <set>

#include "catch_up.h"
#include "civil_date.h"
#include "engine.h"
#include "null_sink.h"
#include "tick_pacer.h"

namespace planora {
namespace {

class StandingClock : public Clock {
 public:
  TimeOfDay Now() override { return second; }
  DateTime NowDateTime() override { return {{2026, 3, 29}, TimeOfDay::FromHms(3, 0, 0, 5)}; }
  ClockReading Read() override { return {NowDateTime(), 7200, 0, 0}; }
  TimeOfDay second;
};

using bench::NullSink;

// Every slot armed, at times of their own inside the hour 02:00 to 03:00.
Schedule ArmedInTheHour() {
  Schedule schedule;
  for (int slot = 1; slot <= kSlotCount; ++slot) {
    const TimeOfDay start = TimeOfDay::FromHms(2, slot * 4, slot);
    if (IsRecordingSlot(slot)) {
      schedule.Recording(slot) = {true, "film", start, TimeOfDay::FromHms(2, slot * 4 + 1, slot), "RAI1"};
    } else {
      schedule.Action(slot) = {true, start, "beeper"};
    }
  }
  return schedule;
}

void BM_CaughtUpHour(benchmark::State& state) {
  const Schedule schedule = ArmedInTheHour();
  const TimeFormat format;
  StandingClock clock;
  NullSink sink;
  const ClockReading before{{{2026, 3, 29}, TimeOfDay::FromHms(1, 59, 59, 5)}, 3600, 1'000'000, 2'000'000};
  const ClockReading after{{{2026, 3, 29}, TimeOfDay::FromHms(3, 0, 0, 5)}, 7200, 1'001'000, 2'001'000};
  for (auto _ : state) {
    TickPacer pacer;
    pacer.Plan(before);
    const TickPlan plan = pacer.Plan(after);
    for (const DateTime& second : plan.late) {
      clock.second = second.time;
      Tick(schedule, clock, format, sink);
    }
    benchmark::DoNotOptimize(plan.late.size());
  }
}
BENCHMARK(BM_CaughtUpHour)->Unit(benchmark::kMillisecond);

void BM_CatchUpAfterSuspend(benchmark::State& state) {
  const Schedule schedule = ArmedInTheHour();
  const TimeFormat format;
  StandingClock clock;
  NullSink sink;
  const std::set<int> running = {1, 11, 12};
  const LocalGap gap{LocalSeconds({{2026, 3, 30}, TimeOfDay::FromHms(1, 0, 0)}),
                     LocalSeconds({{2026, 3, 30}, TimeOfDay::FromHms(4, 0, 0)})};
  for (auto _ : state) benchmark::DoNotOptimize(CatchUpGap(schedule, running, gap, clock, format, sink));
}
BENCHMARK(BM_CatchUpAfterSuspend);

}  // namespace
}  // namespace planora
