#include "tick_pacer.h"

#include <chrono>

namespace planora {

namespace {

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
long long DaysFromCivil(const Date& date) {
  const std::chrono::year_month_day day{std::chrono::year{date.year},
                                        std::chrono::month{static_cast<unsigned>(date.month)},
                                        std::chrono::day{static_cast<unsigned>(date.day)}};
  return std::chrono::sys_days{day}.time_since_epoch().count();
}

}  // namespace

bool TickPacer::ShouldTick(const DateTime& now) {
  const long long second = DaysFromCivil(now.date) * 86'400 + now.time.ms / 1000;
  if (any_ && second <= served_ && served_ - second < kStepBackToleranceSeconds) return false;
  any_ = true;
  served_ = second;
  return true;
}

}  // namespace planora
