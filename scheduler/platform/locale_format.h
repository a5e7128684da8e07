#pragma once
// The user's time and date settings, read from the operating system's locale.

#include <string>

#include "time_format.h"

namespace planora {

// The time format of the user's locale, as the environment names it for
// times and dates (on POSIX: LC_ALL, else LC_TIME, else LANG). The process's
// own locale (setlocale) plays no part. A locale that is not installed reads
// as the plain "C" locale, as it would for any other program.
TimeFormat ReadLocaleTimeFormat();

// The time format of the locale named `localeName` (e.g. "it_IT.UTF-8").
// Throws std::runtime_error when no such locale is installed.
TimeFormat ReadLocaleTimeFormat(const std::string& localeName);

}  // namespace planora
