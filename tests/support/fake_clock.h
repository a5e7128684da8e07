#pragma once
// A clock that a test sets to any moment, and that can step into the next
// second after a given number of reads.

#include "clock.h"

namespace planora::test {

class FakeClock : public Clock {
 public:
  explicit FakeClock(TimeOfDay now = {}, Date date = {2004, 8, 12}) : now_(now), date_(date) {}

  void Set(TimeOfDay now) { now_ = now; }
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

 private:
  TimeOfDay now_;
  Date date_;
  int reads_ = 0;
  int readsLeft_ = 0;
  TimeOfDay later_;
};

}  // namespace planora::test
