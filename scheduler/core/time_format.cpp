#include "time_format.h"

#include <charconv>
#include <optional>
#include <stdexcept>

#include "ascii_text.h"
#include "quoted_input.h"
namespace planora {

namespace {

std::string Digits(int value, bool twoDigits) {
  char text[16];
  char* end = std::to_chars(text, text + sizeof text, value).ptr;
  if (twoDigits && end - text == 1) return std::string{'0', text[0]};
  return std::string(text, end);
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

enum class Marker { None, Am, Pm };

// Takes an AM or PM text off the front or the back of `text`.
Marker TakeMarker(const TimeFormat& format, std::string_view& text) {
  const std::pair<std::string_view, Marker> markers[] = {{format.amText, Marker::Am}, {format.pmText, Marker::Pm}};
  for (const auto& [marker, which] : markers) {
    if (marker.empty() || text.size() < marker.size()) continue;
    if (EqualsIgnoringCase(text.substr(0, marker.size()), marker)) {
      text = TrimBlanks(text.substr(marker.size()));
      return which;
    }
    if (EqualsIgnoringCase(text.substr(text.size() - marker.size()), marker)) {
      text = TrimBlanks(text.substr(0, text.size() - marker.size()));
      return which;
    }
  }
  return Marker::None;
}

// One or two decimal digits.
std::optional<int> TakeNumber(std::string_view& text) {
  std::size_t length = 0;
  int value = 0;
  while (length < text.size() && length < 2 && text[length] >= '0' && text[length] <= '9') {
    value = value * 10 + (text[length] - '0');
    ++length;
  }
  if (length == 0) return std::nullopt;
  text.remove_prefix(length);
  return value;
}

std::optional<TimeOfDay> ParseTime(const TimeFormat& format, std::string_view text) {
  text = TrimBlanks(text);
  const Marker marker = TakeMarker(format, text);

  int fields[3] = {0, 0, 0};
  int count = 0;
  while (true) {
    const std::optional<int> number = TakeNumber(text);
    if (!number) return std::nullopt;
    fields[count++] = *number;
    if (text.empty()) break;
    if (count == 3 || format.timeSeparator.empty() || !text.starts_with(format.timeSeparator)) return std::nullopt;
    text.remove_prefix(format.timeSeparator.size());
  }

  int hour = fields[0];
  if (marker == Marker::None) {
    if (hour > 23) return std::nullopt;
    // Under a 12-hour clock with one empty marker, a text without a marker
    // is of that half: 12:30:00 with an empty AM text is half past midnight.
    // Hours 13-23 and 0 cannot be 12-hour hours and keep reading as 24-hour.
    const bool amUnmarked = format.amText.empty() && !format.pmText.empty();
    const bool pmUnmarked = format.pmText.empty() && !format.amText.empty();
    if (format.twelveHour && hour >= 1 && hour <= 12) {
      if (amUnmarked && hour == 12) hour = 0;
      if (pmUnmarked && hour != 12) hour += 12;
    }
  } else {
    if (hour > 12) return std::nullopt;
    if (hour == 12) hour = 0;
    if (marker == Marker::Pm) hour += 12;
  }
  if (fields[1] > 59 || fields[2] > 59) return std::nullopt;
  return TimeOfDay::FromHms(hour, fields[1], fields[2]);
}

}  // namespace

std::optional<DateOrder> DateOrderFromFields(std::string_view fields) {
  const std::string lower = AsciiLowered(std::string(fields));
  if (lower == "dmy") return DateOrder::DayMonthYear;
  if (lower == "mdy") return DateOrder::MonthDayYear;
  if (lower == "ymd") return DateOrder::YearMonthDay;
  return std::nullopt;
}

std::string TimeText(const TimeFormat& format, TimeOfDay time) {
  int hour = time.Hour();
  std::string marker;
  // With neither an AM nor a PM text a 12-hour hour could not tell the two
  // halves of the day apart, and two times 12 hours apart would read alike:
  // the hour is then written as a 24-hour clock writes it.
  if (format.twelveHour && !(format.amText.empty() && format.pmText.empty())) {
    marker = hour < 12 ? format.amText : format.pmText;
    hour %= 12;
    if (hour == 0) hour = 12;
  }
  std::string text = Digits(hour, format.hourLeadingZero) + format.timeSeparator + Digits(time.Minute(), true) +
                     format.timeSeparator + Digits(time.Second(), true);
  if (marker.empty()) return text;
  return format.markerBeforeTime ? marker + " " + text : text + " " + marker;
}

std::string DateTimeText(const TimeFormat& format, const DateTime& when) {
  const std::string day = Digits(when.date.day, format.dayLeadingZero);
  const std::string month = Digits(when.date.month, format.monthLeadingZero);
  const std::string year = format.fourDigitYear ? Digits(when.date.year, true) : Digits(when.date.year % 100, true);
  const std::string& sep = format.dateSeparator;

  std::string text;
  switch (format.dateOrder) {
    case DateOrder::DayMonthYear:
      text = day + sep + month + sep + year;
      break;
    case DateOrder::MonthDayYear:
      text = month + sep + day + sep + year;
      break;
    case DateOrder::YearMonthDay:
      text = year + sep + month + sep + day;
      break;
  }
  const TimeOfDay time = when.time;
  if (time.Hour() == 0 && time.Minute() == 0 && time.Second() == 0) return text;
  return text + " " + TimeText(format, time);
}

TimeOfDay TimeFromText(const TimeFormat& format, std::string_view text) {
  if (const std::optional<TimeOfDay> time = ParseTime(format, text)) return *time;
  throw std::runtime_error(QuotedInput(text) + " is not a valid time");
}

}  // namespace planora
