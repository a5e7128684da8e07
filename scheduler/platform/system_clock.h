#pragma once
// The computer's own clock, in local time.

#include "clock.h"

namespace planora {

class SystemClock final : public Clock {
 public:
  // Local time of day, with milliseconds.
  TimeOfDay Now() override;
  // Local date and time of day, both taken from one reading of the clock.
  DateTime NowDateTime() override;
};

}  // namespace planora
