#pragma once
// Turns a Windows locale's time and date items into the scheduler's TimeFormat.
//
// The time text is built from separate items (leading zero, separator, clock,
// AM/PM texts and their place); the short date comes as a picture such as
// "dd/MM/yyyy". This is the pure part of reading the locale, kept apart from
// GetLocaleInfoA so that any picture can be tried without such a locale.

#include <string>

#include "time_format.h"

namespace planora {

// The locale items, as GetLocaleInfoA gives them. An item that could not be
// read is empty.
struct LocaleInfoTexts {
  std::string hourLeadingZero;  // LOCALE_ITLZERO: "1" for a leading zero
  std::string timeSeparator;    // LOCALE_STIME
  std::string clock;            // LOCALE_ITIME: "0" for AM/PM, "1" for 24 hours
  std::string amText;           // LOCALE_S1159
  std::string pmText;           // LOCALE_S2359
  std::string markerPosition;   // LOCALE_ITIMEMARKPOSN: "1" for before the time
  std::string shortDate;        // LOCALE_SSHORTDATE, e.g. "d/M/yyyy"
  std::string dateSeparator;    // LOCALE_SDATE, what an unquoted "/" stands for
};

// The short-date picture is read as day (d, dd), month (M, MM) and year (y,
// yy: two digits; yyyy: four) in one of three orders; the text between the
// first two fields is the separator, every unquoted "/" in it standing for the
// date separator; quoted text ('...') is literal, text before the first field
// and after the last is passed over ("yyyy. M. d." reads as year, month, day
// with ". "). A picture without one of the fields, or with names of days or
// months, keeps TimeFormat's day-month-year "/" defaults. An unreadable
// leading-zero item keeps the leading zero, an unreadable or empty time
// separator keeps ":"; the AM and PM texts are always the locale's.
TimeFormat TimeFormatFromLocaleInfo(const LocaleInfoTexts& texts);

}  // namespace planora
