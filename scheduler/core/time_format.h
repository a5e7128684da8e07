#pragma once
// The user's time and short-date settings, and the texts built from them.
//
// Every trigger compares time texts, and every stored time is a time text,
// so this is the one place that turns times into text and back.

#include <optional>
#include <string>
#include <string_view>

#include "time_of_day.h"

namespace planora {

enum class DateOrder { DayMonthYear, MonthDayYear, YearMonthDay };

// The order of a short date from its fields as they stand in the locale's
// pattern: "dmy", "mdy" or "ymd" (in any case); nothing for any other.
std::optional<DateOrder> DateOrderFromFields(std::string_view fields);

struct TimeFormat {
  // Long time format: hour, minutes, seconds.
  bool hourLeadingZero = true;
  std::string timeSeparator = ":";
  bool twelveHour = false;
  std::string amText = "AM";
  std::string pmText = "PM";
  bool markerBeforeTime = false;  // "PM 9:30:00" rather than "9:30:00 PM"

  // Short date format.
  DateOrder dateOrder = DateOrder::DayMonthYear;
  std::string dateSeparator = "/";
  bool dayLeadingZero = true;
  bool monthLeadingZero = true;
  bool fourDigitYear = true;

  friend bool operator==(const TimeFormat&, const TimeFormat&) = default;
};

// The time text: the milliseconds are dropped, never rounded into the seconds.
std::string TimeText(const TimeFormat& format, TimeOfDay time);

// The short date, then one blank and the time text; at exactly midnight the
// blank and the time text are left out.
std::string DateTimeText(const TimeFormat& format, const DateTime& when);

// Reads every time text made under `format`, also without the seconds or the
// minutes. Anything else throws std::runtime_error "'<text>' is not a valid time".
TimeOfDay TimeFromText(const TimeFormat& format, std::string_view text);

}  // namespace planora
