#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// After windows.h, which it needs (this line keeps clang-format from sorting it first).
#include "launch_hold_win32.h"

namespace planora {

void WaitWhileLaunchHeld(const std::string& file) {
  const DWORD length = GetEnvironmentVariableA(kLaunchHoldVariable, nullptr, 0);
  if (length == 0) return;
  std::string hold(length, '\0');
  hold.resize(GetEnvironmentVariableA(kLaunchHoldVariable, hold.data(), length));
  const std::string::size_type bar = hold.find('|');
  if (bar == std::string::npos || hold.substr(0, bar) != file) return;
  HANDLE event = OpenEventA(SYNCHRONIZE, FALSE, hold.substr(bar + 1).c_str());
  if (event == nullptr) return;
  WaitForSingleObject(event, INFINITE);
  CloseHandle(event);
}

}  // namespace planora
