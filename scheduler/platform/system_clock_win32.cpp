#include "system_clock.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace planora {

DateTime SystemClock::NowDateTime() {
  SYSTEMTIME local{};
  GetLocalTime(&local);
  return DateTime{Date{local.wYear, local.wMonth, local.wDay},
                  TimeOfDay::FromHms(local.wHour, local.wMinute, local.wSecond, local.wMilliseconds)};
}

TimeOfDay SystemClock::Now() { return NowDateTime().time; }

}  // namespace planora
