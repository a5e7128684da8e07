#pragma once
// Counting local dates and times as plain numbers: the seconds of the local
// calendar since 1970-01-01 00:00, as the clock shows them (not real time).
// The timer's pacing, the catch-up after a gap and the next-start look-up all
// step through the calendar with these.

#include "time_of_day.h"

namespace planora {

// `value / divisor` rounded towards minus infinity, for counts before 1970.
long long FloorDiv(long long value, long long divisor);

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
long long DaysFromCivil(const Date& date);

// Seconds and milliseconds since 1970-01-01 00:00 of the local calendar: a
// count of local time as the clock shows it, not of real time.
long long LocalSeconds(const DateTime& when);
long long LocalMilliseconds(const DateTime& when);
// The local date and whole second `seconds` after 1970-01-01 00:00.
DateTime FromLocalSeconds(long long seconds);

}  // namespace planora
