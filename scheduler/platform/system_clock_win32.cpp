#include "system_clock.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "file_time.h"

namespace planora {

namespace {

// Whole seconds since 1970-01-01 of a calendar time (UTC, or a local time's
// fields read as if they were).
long long SecondsSince1970(const SYSTEMTIME& time) {
  FILETIME file{};
  SystemTimeToFileTime(&time, &file);
  return UtcSecondsAtFileTime((static_cast<unsigned long long>(file.dwHighDateTime) << 32) | file.dwLowDateTime);
}

// The interrupt time, suspend included, in milliseconds:
// QueryInterruptTime where the system has it (Windows 10 on), else the tick
// count, which runs on through a suspend too.
long long SinceBootMs() {
  using QueryFunction = VOID(WINAPI*)(PULONGLONG);
  static const QueryFunction query = [] {
    for (const char* library : {"kernelbase.dll", "kernel32.dll"}) {
      if (HMODULE module = GetModuleHandleA(library)) {
        if (FARPROC found = GetProcAddress(module, "QueryInterruptTime")) {
          return reinterpret_cast<QueryFunction>(reinterpret_cast<void (*)()>(found));
        }
      }
    }
    return static_cast<QueryFunction>(nullptr);
  }();
  if (query == nullptr) return static_cast<long long>(GetTickCount64());
  ULONGLONG units = 0;
  query(&units);
  return static_cast<long long>(units / 10'000);
}

// The system time in 100-nanosecond units since 1601-01-01, UTC: precise to
// the microsecond through GetSystemTimePreciseAsFileTime (Windows 8 on);
// before that, as of the last clock interrupt. The timer is armed from it, and
// a reading that lagged the interrupt period behind would take a firing just
// past a second's boundary for one in the second before.
unsigned long long SystemTimeUnits() {
  using PreciseFunction = VOID(WINAPI*)(LPFILETIME);
  static const PreciseFunction precise = [] {
    if (HMODULE module = GetModuleHandleA("kernel32.dll")) {
      if (FARPROC found = GetProcAddress(module, "GetSystemTimePreciseAsFileTime")) {
        return reinterpret_cast<PreciseFunction>(reinterpret_cast<void (*)()>(found));
      }
    }
    return static_cast<PreciseFunction>(nullptr);
  }();
  FILETIME file{};
  if (precise != nullptr) {
    precise(&file);
  } else {
    GetSystemTimeAsFileTime(&file);
  }
  return (static_cast<unsigned long long>(file.dwHighDateTime) << 32) | file.dwLowDateTime;
}

SYSTEMTIME SystemTimeOfUnits(unsigned long long units) {
  FILETIME file{static_cast<DWORD>(units & 0xffffffffULL), static_cast<DWORD>(units >> 32)};
  SYSTEMTIME time{};
  FileTimeToSystemTime(&file, &time);
  return time;
}

// A SYSTEMTIME from whole seconds since 1970-01-01 00:00 UTC.
SYSTEMTIME SystemTimeAt(long long utcSeconds, int millisecond) {
  return SystemTimeOfUnits(static_cast<unsigned long long>(FileTimeUnitsAt(utcSeconds)) +
                           static_cast<unsigned long long>(millisecond) * 10'000ULL);
}

DateTime ToDateTime(const SYSTEMTIME& time) {
  return DateTime{Date{time.wYear, time.wMonth, time.wDay},
                  TimeOfDay::FromHms(time.wHour, time.wMinute, time.wSecond, time.wMilliseconds)};
}

// Local time of a UTC moment under the zone's rules for that moment; false
// when the system cannot say.
bool ToLocal(const SYSTEMTIME& utc, LocalMoment& moment) {
  SYSTEMTIME local{};
  // No zone given: the zone in force, with the rules of the year in question.
  if (!SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local)) return false;
  moment.utcOffsetSeconds = static_cast<int>(SecondsSince1970(local) - SecondsSince1970(utc));
  moment.local = ToDateTime(local);
  return true;
}

}  // namespace

LocalMoment LocalTimeAt(long long utcSeconds, int millisecond) {
  LocalMoment moment;
  const SYSTEMTIME utc = SystemTimeAt(utcSeconds, millisecond);
  if (!ToLocal(utc, moment)) moment.local = ToDateTime(utc);
  return moment;
}

long long UtcSecondsOf(const DateTime& local) {
  SYSTEMTIME localTime{};
  localTime.wYear = static_cast<WORD>(local.date.year);
  localTime.wMonth = static_cast<WORD>(local.date.month);
  localTime.wDay = static_cast<WORD>(local.date.day);
  localTime.wHour = static_cast<WORD>(local.time.Hour());
  localTime.wMinute = static_cast<WORD>(local.time.Minute());
  localTime.wSecond = static_cast<WORD>(local.time.Second());
  SYSTEMTIME utc{};
  // The counterpart of SystemTimeToTzSpecificLocalTime in ToLocal: no zone
  // given, the zone in force with its daylight-saving rules. (Its Ex form,
  // which reads a zone's rules of past years too, is a stub in Wine that ends
  // the program; a wake time is never more than a day ahead.)
  if (TzSpecificLocalTimeToSystemTime(nullptr, &localTime, &utc)) return SecondsSince1970(utc);
  // A zone the system cannot read: the offset of local time now.
  SYSTEMTIME now{};
  GetSystemTime(&now);
  LocalMoment moment;
  const int offset = ToLocal(now, moment) ? moment.utcOffsetSeconds : 0;
  return SecondsSince1970(localTime) - offset;
}

ClockReading SystemClock::Read() {
  ClockReading reading;
  ULONGLONG awake = 0;
  QueryUnbiasedInterruptTime(&awake);
  reading.awakeMs = static_cast<long long>(awake / 10'000);
  reading.sinceBootMs = SinceBootMs();

  // Local time from one UTC reading through the time zone's rules in force
  // for that moment, so that the offset belongs to the local time shown.
  const SYSTEMTIME utc = SystemTimeOfUnits(SystemTimeUnits());
  LocalMoment moment;
  if (!ToLocal(utc, moment)) {
    SYSTEMTIME local{};
    GetLocalTime(&local);
    moment.local = ToDateTime(local);
  }
  reading.local = moment.local;
  reading.utcOffsetSeconds = moment.utcOffsetSeconds;
  return reading;
}

DateTime SystemClock::NowDateTime() {
  LocalMoment moment;
  if (ToLocal(SystemTimeOfUnits(SystemTimeUnits()), moment)) return moment.local;
  SYSTEMTIME local{};
  GetLocalTime(&local);
  return ToDateTime(local);
}

TimeOfDay SystemClock::Now() { return NowDateTime().time; }

// The offset of local time from UTC is whole seconds: local time and UTC
// stand equally far into their seconds.
int SystemClock::Microsecond() { return static_cast<int>(SystemTimeUnits() % 10'000'000ULL / 10); }

}  // namespace planora
