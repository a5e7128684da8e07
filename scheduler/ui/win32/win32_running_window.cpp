#include "win32_running_window.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "win32_scheduler_window.h"

namespace planora::ui {

bool ShowRunningWindow() {
  HWND window = FindWindowA(Win32SchedulerWindow::kClassName, nullptr);
  if (window == nullptr) return false;
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  // This start came from the user, so it may give the foreground on.
  AllowSetForegroundWindow(process);
  ShowWindow(window, IsIconic(window) ? SW_RESTORE : SW_SHOW);
  if (!SetForegroundWindow(window)) {
    FLASHWINFO flash{};
    flash.cbSize = sizeof flash;
    flash.hwnd = window;
    flash.dwFlags = FLASHW_ALL | FLASHW_TIMERNOFG;
    FlashWindowEx(&flash);
  }
  return true;
}

}  // namespace planora::ui
