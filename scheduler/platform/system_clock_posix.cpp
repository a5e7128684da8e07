#include "system_clock.h"

#include <time.h>

#include <algorithm>

namespace planora {

DateTime SystemClock::NowDateTime() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  // A leap second (tm_sec 60) counts as the last second of its minute, so
  // that the time of day stays within the day.
  const int second = std::min(local.tm_sec, 59);
  const int millisecond = static_cast<int>(now.tv_nsec / 1'000'000);
  return DateTime{Date{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday},
                  TimeOfDay::FromHms(local.tm_hour, local.tm_min, second, millisecond)};
}

TimeOfDay SystemClock::Now() { return NowDateTime().time; }

}  // namespace planora
