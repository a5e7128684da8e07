#pragma once
// Form1's own window messages, posted and handled by the parts of
// Win32SchedulerWindow (win32_scheduler_window.cpp, win32_window_procedure.cpp,
// win32_window_view.cpp).

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace planora::ui {

// The window's own messages: show the waiting error boxes, and a mouse
// button released over the day rectangle.
inline constexpr UINT kShowErrors = WM_APP + 1;
inline constexpr UINT kDayReleased = WM_APP + 3;
// Launches have returned on their threads (Win32LaunchThreads).
inline constexpr UINT kLaunchesDone = WM_APP + 4;
// A request of the command line waits (ServeCommands).
inline constexpr UINT kCommandsWaiting = WM_APP + 5;
// Timer1 came due while the thread was away from the message loop's wait (a
// modal loop runs): Win32TickTimer posts it.
inline constexpr UINT kTickDue = WM_APP + 16;

}  // namespace planora::ui
