// Cost of one engine tick with all fourteen slots armed: none due, and all due.
#include <benchmark/benchmark.h>

#include "engine.h"
#include "null_sink.h"

namespace planora {
namespace {

class StillClock : public Clock {
 public:
  explicit StillClock(TimeOfDay now) : now_(now) {}
  TimeOfDay Now() override { return now_; }
  DateTime NowDateTime() override { return {{2026, 12, 14}, now_}; }
  ClockReading Read() override { return {NowDateTime(), 3600, 0, 0}; }

 private:
  TimeOfDay now_;
};

using bench::NullSink;

Schedule AllArmedAt(TimeOfDay start, TimeOfDay stop) {
  Schedule schedule;
  for (int slot : kRecordingSlots) {
    schedule.Recording(slot) = {true, "film", start, stop, "RAI1"};
  }
  for (int slot : kActionSlots) {
    schedule.Action(slot).armed = true;
    schedule.Action(slot).time = start;
  }
  return schedule;
}

void BM_TickNoneDue(benchmark::State& state) {
  Schedule schedule = AllArmedAt(TimeOfDay::FromHms(21, 30, 0), TimeOfDay::FromHms(23, 0, 0));
  for (int slot = 1; slot <= kSlotCount; ++slot) {  // every slot at a time of its own
    const TimeOfDay start = TimeOfDay::FromHms(slot, 30, slot);
    if (IsRecordingSlot(slot)) {
      schedule.Recording(slot).start = start;
      schedule.Recording(slot).stop = TimeOfDay::FromHms(slot, 45, slot);
    } else {
      schedule.Action(slot).time = start;
    }
  }
  StillClock clock(TimeOfDay::FromHms(12, 0, 0, 5));
  NullSink sink;
  const TimeFormat format;
  for (auto _ : state) Tick(schedule, clock, format, sink);
}
BENCHMARK(BM_TickNoneDue);

void BM_TickAllDue(benchmark::State& state) {
  const TimeOfDay now = TimeOfDay::FromHms(21, 30, 0);
  const Schedule schedule = AllArmedAt(now, now);  // every start, stop and action at once
  StillClock clock(TimeOfDay::FromHms(21, 30, 0, 5));
  NullSink sink;
  const TimeFormat format;
  for (auto _ : state) Tick(schedule, clock, format, sink);
}
BENCHMARK(BM_TickAllDue);

}  // namespace
}  // namespace planora
