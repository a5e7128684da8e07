#include "wake_timer_plan_win32.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace planora {

namespace {

// The Sleep subgroup and its "Allow wake timers" setting.
constexpr GUID kSleepGroup = {0x238c9fa8, 0x0aad, 0x41ed, {0x83, 0xf4, 0x97, 0xbe, 0x24, 0x2c, 0x8f, 0x20}};
constexpr GUID kAllowWakeTimers = {0xbd3b718a, 0x0680, 0x4d9d, {0x8a, 0xb2, 0xe1, 0xd2, 0xb4, 0xac, 0x80, 0x6d}};

using GetActiveScheme = DWORD(WINAPI*)(HKEY, GUID**);
using ReadValueIndex = DWORD(WINAPI*)(HKEY, const GUID*, const GUID*, const GUID*, LPDWORD);

struct PlanFunctions {
  GetActiveScheme activeScheme = nullptr;
  ReadValueIndex readMains = nullptr;
  ReadValueIndex readBattery = nullptr;
};

template <typename Function>
Function Find(HMODULE module, const char* name) {
  FARPROC found = GetProcAddress(module, name);
  return found == nullptr ? nullptr : reinterpret_cast<Function>(reinterpret_cast<void (*)()>(found));
}

// Loaded once and kept for the life of the process.
const PlanFunctions& Functions() {
  static const PlanFunctions functions = [] {
    PlanFunctions found;
    HMODULE powrprof = LoadLibraryExW(L"powrprof.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (powrprof == nullptr) return found;
    found.activeScheme = Find<GetActiveScheme>(powrprof, "PowerGetActiveScheme");
    found.readMains = Find<ReadValueIndex>(powrprof, "PowerReadACValueIndex");
    found.readBattery = Find<ReadValueIndex>(powrprof, "PowerReadDCValueIndex");
    return found;
  }();
  return functions;
}

}  // namespace

std::optional<WakeTimerValues> ReadWakeTimerPlan() {
  const PlanFunctions& plan = Functions();
  if (plan.activeScheme == nullptr || plan.readMains == nullptr || plan.readBattery == nullptr) return std::nullopt;
  GUID* scheme = nullptr;
  if (plan.activeScheme(nullptr, &scheme) != ERROR_SUCCESS || scheme == nullptr) return std::nullopt;
  DWORD mains = 0;
  DWORD battery = 0;
  const bool read = plan.readMains(nullptr, scheme, &kSleepGroup, &kAllowWakeTimers, &mains) == ERROR_SUCCESS &&
                    plan.readBattery(nullptr, scheme, &kSleepGroup, &kAllowWakeTimers, &battery) == ERROR_SUCCESS;
  LocalFree(scheme);
  if (!read) return std::nullopt;
  return WakeTimerValues{mains, battery};
}

}  // namespace planora
