#include "win32_dpi.h"

namespace planora::ui {

namespace {

// A function of user32 that this Windows may lack; nullptr then.
template <typename Function>
Function User32(const char* name) {
  HMODULE user32 = GetModuleHandleA("user32.dll");
  if (user32 == nullptr) return nullptr;
  FARPROC found = GetProcAddress(user32, name);
  return found == nullptr ? nullptr : reinterpret_cast<Function>(reinterpret_cast<void (*)()>(found));
}

int ScreenDpi() {
  HDC screen = GetDC(nullptr);
  if (screen == nullptr) return USER_DEFAULT_SCREEN_DPI;
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : USER_DEFAULT_SCREEN_DPI;
}

}  // namespace

void DeclareDpiAwareness() {
  using SetContext = BOOL(WINAPI*)(DPI_AWARENESS_CONTEXT);
  using SetAware = BOOL(WINAPI*)();
  static const auto setContext = User32<SetContext>("SetProcessDpiAwarenessContext");
  if (setContext != nullptr && setContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2)) return;
  // Refused also when a manifest has declared it already: then it stands.
  if (setContext != nullptr && GetLastError() == ERROR_ACCESS_DENIED) return;
  static const auto setAware = User32<SetAware>("SetProcessDPIAware");
  if (setAware != nullptr) setAware();
}

int DpiOf(HWND window) {
  using ForWindow = UINT(WINAPI*)(HWND);
  static const auto forWindow = User32<ForWindow>("GetDpiForWindow");
  if (window != nullptr && forWindow != nullptr) {
    if (const UINT dpi = forWindow(window); dpi > 0) return static_cast<int>(dpi);
  }
  return ScreenDpi();
}

SIZE OuterSize(int width, int height, DWORD style, DWORD exStyle, int dpi) {
  using AdjustForDpi = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
  static const auto adjustForDpi = User32<AdjustForDpi>("AdjustWindowRectExForDpi");
  RECT outer{0, 0, width, height};
  if (adjustForDpi == nullptr || !adjustForDpi(&outer, style, FALSE, exStyle, static_cast<UINT>(dpi))) {
    outer = {0, 0, width, height};
    AdjustWindowRectEx(&outer, style, FALSE, exStyle);
  }
  return {outer.right - outer.left, outer.bottom - outer.top};
}

}  // namespace planora::ui
