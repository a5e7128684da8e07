#pragma once
// A clock that a test sets to any moment, and that can step into the next
// second after a given number of reads. Its full reading (Read()) shows the
// same local time; unless a test sets them, the UTC offset is 0 and both
// steady counts follow UTC, as while a program runs with nothing happening
// to the clock.

#include "civil_date.h"
#include "clock.h"
#include "tick_pacer.h"

namespace planora::test {

class FakeClock : public Clock {
 public:
  explicit FakeClock(TimeOfDay now = {}, Date date = {2004, 8, 12}) : now_(now), date_(date) {}

  void Set(TimeOfDay now) { now_ = now; }
  void SetDate(Date date) { date_ = date; }
  void Set(const DateTime& when) {
    date_ = when.date;
    now_ = when.time;
  }
  // Local time, offset and steady counts, all as given.
  void SetReading(const ClockReading& reading) {
    Set(reading.local);
    offset_ = reading.utcOffsetSeconds;
    steadySet_ = true;
    awakeMs_ = reading.awakeMs;
    sinceBootMs_ = reading.sinceBootMs;
  }
  // After `reads` more reads of Now(), the clock shows `later`.
  void StepAfter(int reads, TimeOfDay later) {
    readsLeft_ = reads;
    later_ = later;
  }
  int reads() const { return reads_; }

  TimeOfDay Now() override {
    ++reads_;
    const TimeOfDay shown = now_;
    if (readsLeft_ > 0 && --readsLeft_ == 0) now_ = later_;
    return shown;
  }
  DateTime NowDateTime() override { return {date_, now_}; }
  ClockReading Read() override {
    const DateTime local{date_, now_};
    if (steadySet_) return {local, offset_, awakeMs_, sinceBootMs_};
    const long long utcMs = LocalMilliseconds(local) - offset_ * 1000LL;
    return {local, offset_, utcMs, utcMs};
  }

 private:
  TimeOfDay now_;
  Date date_;
  int offset_ = 0;
  bool steadySet_ = false;
  long long awakeMs_ = 0;
  long long sinceBootMs_ = 0;
  int reads_ = 0;
  int readsLeft_ = 0;
  TimeOfDay later_;
};

}  // namespace planora::test
