// Cost of the power requests' part of a tick, fourteen armed slots: a tick
// where nothing changes (every tick but a handful a day), and the look-up of
// the next recording start that a change of the schedule or a passed start
// brings.
#include <benchmark/benchmark.h>

#include <set>

#include "civil_date.h"
#include "next_start.h"
#include "power_keeper.h"
#include "tick_pacer.h"

namespace planora {
namespace {

class StillClock : public Clock {
 public:
  TimeOfDay Now() override { return TimeOfDay::FromHms(12, 0, 0); }
  DateTime NowDateTime() override { return {{2026, 12, 14}, Now()}; }
  ClockReading Read() override { return {NowDateTime(), 3600, 0, 0}; }
};

// Asks nothing of any system; local time is an hour ahead of UTC.
class NullPower : public Power {
 public:
  void HoldAwake(const std::string&, Answer answer) override { answer(true, {}); }
  void ReleaseAwake() override {}
  void WakeAt(std::optional<long long>) override {}
  long long UtcSecondsOf(const DateTime& local) override { return LocalSeconds(local) - 3600; }
};

Schedule AllArmed() {
  Schedule schedule;
  for (int slot = 1; slot <= kSlotCount; ++slot) {
    schedule.SetArmed(slot, true);
    if (IsRecordingSlot(slot)) {
      schedule.Recording(slot).start = TimeOfDay::FromHms(slot, 30, slot);
      schedule.Recording(slot).stop = TimeOfDay::FromHms(slot, 45, slot);
    } else {
      schedule.Action(slot).time = TimeOfDay::FromHms(slot, 30, slot);
    }
  }
  return schedule;
}

void BM_PowerUpdateNothingChanged(benchmark::State& state) {
  const Schedule schedule = AllArmed();
  StillClock clock;
  NullPower power;
  PowerKeeper keeper(clock, &power, nullptr);
  const std::set<int> running;
  ClockReading reading = clock.Read();
  keeper.Update(schedule, running, reading);
  for (auto _ : state) {
    keeper.Update(schedule, running, reading);
    benchmark::DoNotOptimize(keeper);
  }
}
BENCHMARK(BM_PowerUpdateNothingChanged);

void BM_NextRecordingStart(benchmark::State& state) {
  const Schedule schedule = AllArmed();
  const DateTime now{{2026, 12, 14}, TimeOfDay::FromHms(12, 0, 0)};
  for (auto _ : state) benchmark::DoNotOptimize(NextRecordingStart(schedule, now));
}
BENCHMARK(BM_NextRecordingStart);

}  // namespace
}  // namespace planora
