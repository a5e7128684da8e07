// The tick timer on a real window under Wine: it arms the next firing
// whatever the tick does, and a tick that stops it (the window destroyed
// inside the tick) leaves no firing armed.

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <stdexcept>

#include "planora_process_win32.h"
#include "system_clock.h"
#include "win32_tick_timer.h"

namespace planora::ui {
namespace {

using namespace std::chrono_literals;

// A hidden window whose WM_TIMER goes to `timer`.
class TimerWindow {
 public:
  TimerWindow() {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = &TimerWindow::Proc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "PlanoraTickTimerTest";
    RegisterClassA(&windowClass);
    hwnd = CreateWindowExA(0, windowClass.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                           windowClass.hInstance, nullptr);
  }
  TimerWindow(const TimerWindow&) = delete;
  TimerWindow& operator=(const TimerWindow&) = delete;
  ~TimerWindow() { DestroyWindow(hwnd); }

  // Dispatches the window's messages until `done` holds; whether it came in time.
  bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds patience) {
    return win32_test::WaitFor(
        [&] {
          MSG message;
          while (PeekMessageA(&message, hwnd, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
          return done();
        },
        patience);
  }

  static Win32TickTimer* timer;
  HWND hwnd = nullptr;

 private:
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TIMER && wParam == Win32TickTimer::kTimerId && timer != nullptr) {
      try {
        timer->Fire();
      } catch (const std::exception&) {
        // The window's handler boundary: the error ends here.
      }
      return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
  }
};

Win32TickTimer* TimerWindow::timer = nullptr;

TEST(Win32TickTimer, ATickThatThrowsStillArmsTheNext) {
  TimerWindow window;
  ASSERT_NE(window.hwnd, nullptr);
  SystemClock clock;
  int ticks = 0;
  Win32TickTimer timer(window.hwnd, clock, [&](const TickPlan&) {
    ++ticks;
    throw std::runtime_error("Cannot tick");
  });
  TimerWindow::timer = &timer;
  EXPECT_TRUE(window.RunUntil([&] { return ticks >= 3; }, 20s)) << ticks;
  TimerWindow::timer = nullptr;
}

TEST(Win32TickTimer, StoppedInsideATickArmsNothing) {
  TimerWindow window;
  ASSERT_NE(window.hwnd, nullptr);
  SystemClock clock;
  int ticks = 0;
  Win32TickTimer* self = nullptr;
  Win32TickTimer timer(window.hwnd, clock, [&](const TickPlan&) {
    ++ticks;
    self->Stop();
  });
  self = &timer;
  TimerWindow::timer = &timer;
  ASSERT_TRUE(window.RunUntil([&] { return ticks >= 1; }, 20s));
  EXPECT_TRUE(timer.stopped());
  // No timer is left to kill: the tick's end armed none.
  EXPECT_FALSE(KillTimer(window.hwnd, Win32TickTimer::kTimerId));
  EXPECT_EQ(ticks, 1);
  TimerWindow::timer = nullptr;
}

}  // namespace
}  // namespace planora::ui
