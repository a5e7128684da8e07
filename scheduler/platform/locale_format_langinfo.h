#pragma once
// Turns a POSIX locale's time and date formats into the scheduler's TimeFormat.
//
// A POSIX locale describes its times as strftime formats ("%I:%M:%S %p",
// "%d/%m/%Y"); the scheduler needs the handful of choices a TimeFormat holds.
// This is the pure part of reading the locale, kept apart from the operating
// system so that any format can be tried without installing a locale.

#include <string>

#include "time_format.h"

namespace planora {

// The locale items that the formats are built from, as nl_langinfo gives them.
struct LangInfoTimeTexts {
  std::string timeFormat;      // T_FMT, e.g. "%H:%M:%S" or "%r"
  std::string timeFormatAmPm;  // T_FMT_AMPM, what %r stands for
  std::string amText;          // AM_STR, may be empty in a 24-hour locale
  std::string pmText;          // PM_STR
  std::string dateFormat;      // D_FMT, e.g. "%d/%m/%Y" or "%D"
};

// Understands an hour (%H %k %I %l), minutes and optionally seconds joined by
// one separator, and an AM/PM mark (%p %P) before or after; the date as day,
// month and year (%d %e %m %Y %y) in one of three orders with one separator;
// and the shorthands %T %R %r %D %F. The time and the date are judged apart:
// one that cannot be understood keeps TimeFormat's 24-hour, ":" and "/"
// defaults. The AM and PM texts are always the locale's.
TimeFormat TimeFormatFromLangInfo(const LangInfoTimeTexts& texts);

}  // namespace planora
