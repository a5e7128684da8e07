#include "civil_date.h"

#include <chrono>
#include <cstdint>

namespace planora {

long long FloorDiv(long long value, long long divisor) {
  const long long quotient = value / divisor;
  return (value % divisor != 0 && (value < 0) != (divisor < 0)) ? quotient - 1 : quotient;
}

long long DaysFromCivil(const Date& date) {
  const std::chrono::year_month_day day{std::chrono::year{date.year},
                                        std::chrono::month{static_cast<unsigned>(date.month)},
                                        std::chrono::day{static_cast<unsigned>(date.day)}};
  return std::chrono::sys_days{day}.time_since_epoch().count();
}

long long LocalMilliseconds(const DateTime& when) { return DaysFromCivil(when.date) * 86'400'000 + when.time.ms; }

long long LocalSeconds(const DateTime& when) { return DaysFromCivil(when.date) * 86'400 + when.time.ms / 1000; }

DateTime FromLocalSeconds(long long seconds) {
  const long long days = FloorDiv(seconds, 86'400);
  const std::chrono::year_month_day day{std::chrono::sys_days{std::chrono::days{days}}};
  const Date date{static_cast<int>(day.year()), static_cast<int>(static_cast<unsigned>(day.month())),
                  static_cast<int>(static_cast<unsigned>(day.day()))};
  return DateTime{date, TimeOfDay{static_cast<std::int32_t>((seconds - days * 86'400) * 1000)}};
}

}  // namespace planora
