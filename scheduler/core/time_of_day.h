#pragma once
// A time of day and a calendar date, as the scheduler's clock hands them out.

#include <cstdint>

namespace planora {

// Milliseconds since local midnight, 0 .. 86'399'999. Slot times hold whole
// seconds; the clock's reading carries the milliseconds too.
struct TimeOfDay {
  std::int32_t ms = 0;

  static constexpr TimeOfDay FromHms(int hour, int minute, int second, int millisecond = 0) {
    return TimeOfDay{((hour * 60 + minute) * 60 + second) * 1000 + millisecond};
  }
  constexpr int Hour() const { return ms / 3'600'000; }
  constexpr int Minute() const { return ms / 60'000 % 60; }
  constexpr int Second() const { return ms / 1000 % 60; }
  constexpr int Millisecond() const { return ms % 1000; }
  // The same time cut to its whole second, as the time pickers hold it.
  constexpr TimeOfDay WholeSecond() const { return TimeOfDay{ms - ms % 1000}; }

  friend constexpr bool operator==(TimeOfDay, TimeOfDay) = default;
};

struct Date {
  int year = 2004;
  int month = 8;  // 1 .. 12
  int day = 11;   // 1 .. 31
  friend constexpr bool operator==(const Date&, const Date&) = default;
};

struct DateTime {
  Date date;
  TimeOfDay time;
  friend constexpr bool operator==(const DateTime&, const DateTime&) = default;
};

}  // namespace planora
