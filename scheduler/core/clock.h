#pragma once
// The seam through which the engine, the timeline and the window read the time.

#include "time_of_day.h"

namespace planora {

class Clock {
 public:
  virtual ~Clock() = default;
  // Local time of day, with milliseconds.
  virtual TimeOfDay Now() = 0;
  // Local date and time of day.
  virtual DateTime NowDateTime() = 0;
};

}  // namespace planora
