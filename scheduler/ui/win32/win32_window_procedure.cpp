// Form1's window procedure and message loop: each message handed to the
// window logic, inside its one exception boundary.
#include "win32_scheduler_window.h"

#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "win32_controls.h"
#include "win32_launch_threads.h"
#include "win32_tick_timer.h"
#include "win32_time_picker.h"
#include "win32_tray_notice.h"
#include "win32_window_messages.h"

namespace planora::ui {

namespace {

// Whether the first showing of the window, by `showCommand` (or the
// starter's own choice behind SW_SHOWDEFAULT), leaves it minimised.
bool StartsMinimised(int showCommand) {
  if (showCommand == SW_SHOWDEFAULT) {
    STARTUPINFOA info{};
    info.cb = sizeof info;
    GetStartupInfoA(&info);
    if ((info.dwFlags & STARTF_USESHOWWINDOW) != 0) showCommand = info.wShowWindow;
  }
  return showCommand == SW_MINIMIZE || showCommand == SW_SHOWMINIMIZED || showCommand == SW_SHOWMINNOACTIVE ||
         showCommand == SW_FORCEMINIMIZE;
}

}  // namespace

LRESULT CALLBACK Win32SchedulerWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<Win32SchedulerWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (message == WM_NCCREATE) {
    self = static_cast<Win32SchedulerWindow*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    self->window_ = window;
  }
  if (self == nullptr) return DefWindowProcA(window, message, wParam, lParam);
  // Every handler ends in the logic's boundary: an exception that crossed
  // into Windows through a window procedure would be undefined. The error's
  // box waits for the user's first look, as every box of a start minimised.
  LRESULT result = 0;
  self->logic_.Guarded([&] { result = self->Handle(message, wParam, lParam); });
  return result;
}

LRESULT CALLBACK Win32SchedulerWindow::ForwardingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                                      DWORD_PTR) {
  if (message == WM_COMMAND || message == WM_NOTIFY) return SendMessageA(GetParent(window), message, wParam, lParam);
  if (message == WM_ERASEBKGND) {
    // A group box draws its frame only: its inside is the window's face.
    RECT inside;
    GetClientRect(window, &inside);
    FillRect(reinterpret_cast<HDC>(wParam), &inside, GetSysColorBrush(COLOR_BTNFACE));
    return 1;
  }
  return DefSubclassProc(window, message, wParam, lParam);
}

LRESULT CALLBACK Win32SchedulerWindow::PickerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                                  DWORD_PTR data) {
  const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
  if (message == DTM_SETSYSTEMTIME && wParam == GDT_VALID && result != 0) {
    auto* self = reinterpret_cast<Win32SchedulerWindow*>(data);
    self->logic_.Guarded([&] { self->OnPickerChanged(window, PickerTime(window)); });
  }
  return result;
}

LRESULT CALLBACK Win32SchedulerWindow::DayRectangleProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      RECT area;
      GetClientRect(window, &area);
      FillRect(dc, &area, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
      // The outline lies on the outermost pixels.
      FrameRect(dc, &area, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
      EndPaint(window, &paint);
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_XBUTTONDOWN:
      // Taking the press keeps the release with this control, wherever the
      // pointer goes meanwhile.
      SetCapture(window);
      return message == WM_XBUTTONDOWN ? TRUE : 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
    case WM_XBUTTONUP:
      // Every button's release of a press taken here, wherever it is released.
      if (GetCapture() == window) ReleaseCapture();
      SendMessageA(GetParent(window), kDayReleased, 0, 0);
      return message == WM_XBUTTONUP ? TRUE : 0;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

// One line a message: the ones with logic of their own have a method each.
LRESULT Win32SchedulerWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      if (lParam != 0) OnCommand(reinterpret_cast<HWND>(lParam), HIWORD(wParam));
      return 0;
    case WM_NOTIFY:
      OnNotify(*reinterpret_cast<const NMHDR*>(lParam));
      return 0;
    case WM_CTLCOLORSTATIC:
      return OnStaticColor(wParam, lParam);
    case kTickDue:
      if (ticker_) ticker_->FireIfDue();
      return 0;
    case WM_WINDOWPOSCHANGED:
      return OnWindowPosChanged(wParam, lParam);
    case WM_ACTIVATE:
      OnActivate(wParam);
      return 0;
    case WM_CLOSE:
      if (sessionEnded_ || logic_.CloseRequested()) DestroyWindow(window_);
      return 0;
    case WM_QUERYENDSESSION:
      return TRUE;
    case WM_ENDSESSION:
      if (wParam != 0) {
        EndSession();
        DestroyWindow(window_);
      }
      return 0;
    case WM_GETMINMAXINFO:
      OnGetMinMaxInfo(*reinterpret_cast<MINMAXINFO*>(lParam));
      return 0;
    case WM_DPICHANGED:
      OnDpiChanged(LOWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
      return 0;
    case WM_SETTINGCHANGE:
      if (lParam != 0 && std::strcmp(reinterpret_cast<const char*>(lParam), "intl") == 0) ReadFormatAgain();
      break;
    case WM_DESTROY:
      OnDestroy();
      return 0;
    case kShowErrors:
      ShowPendingErrors();
      return 0;
    case kCommandsWaiting:
      if (answerCommands_) answerCommands_();
      return 0;
    case kDayReleased:
      logic_.RefreshClicked();
      return 0;
    case kLaunchesDone:
      if (launches_) {
        for (const auto& [id, result] : launches_->TakeFinished()) logic_.LaunchFinished(id, result);
      }
      return 0;
    default:
      break;
  }
  return DefWindowProcA(window_, message, wParam, lParam);
}

void Win32SchedulerWindow::OnNotify(const NMHDR& header) {
  if (header.code != DTN_DATETIMECHANGE) return;
  const auto& change = reinterpret_cast<const NMDATETIMECHANGE&>(header);
  if (change.dwFlags == GDT_VALID) OnPickerChanged(header.hwndFrom, FromSystemTime(change.st));
}

// The now marker is red on the window's face; every other label as Windows draws it.
LRESULT Win32SchedulerWindow::OnStaticColor(WPARAM wParam, LPARAM lParam) {
  if (reinterpret_cast<HWND>(lParam) != nowMarker_) return DefWindowProcA(window_, WM_CTLCOLORSTATIC, wParam, lParam);
  HDC dc = reinterpret_cast<HDC>(wParam);
  SetTextColor(dc, RGB(255, 0, 0));
  SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
  return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
}

LRESULT Win32SchedulerWindow::OnWindowPosChanged(WPARAM wParam, LPARAM lParam) {
  const LRESULT result = DefWindowProcA(window_, WM_WINDOWPOSCHANGED, wParam, lParam);
  // Shown, hidden, minimised and restored all come through here.
  const bool seen = IsWindowVisible(window_) && !IsIconic(window_);
  logic_.ClockDisplayShown(seen);
  if (seen) logic_.FirstSeen();
  return result;
}

// The focus leaves with the window and comes back to the control that had it.
void Win32SchedulerWindow::OnActivate(WPARAM wParam) {
  if (LOWORD(wParam) == WA_INACTIVE) {
    if (HWND focus = tabs_.ControlOf(GetFocus())) lastFocus_ = focus;
  } else if (HIWORD(wParam) == 0) {
    HWND focus = lastFocus_ != nullptr ? lastFocus_ : tabs_.Next(nullptr, false);
    if (focus != nullptr) SetFocus(focus);
  }
}

// As large as designed, even on a screen too small for it at its density.
void Win32SchedulerWindow::OnGetMinMaxInfo(MINMAXINFO& limits) const {
  const SIZE size = OuterSize();
  limits.ptMaxTrackSize.x = std::max(limits.ptMaxTrackSize.x, size.cx);
  limits.ptMaxTrackSize.y = std::max(limits.ptMaxTrackSize.y, size.cy);
}

// Windows suggests where the window stands at its new density.
void Win32SchedulerWindow::OnDpiChanged(int dpi, const RECT& suggested) {
  ScaleTo(dpi);
  SetWindowPos(window_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
               suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32SchedulerWindow::OnDestroy() {
  // A tick may be running below this message (a modal loop dispatched
  // it): the timer stops here and is freed with the window object.
  if (ticker_) ticker_->Stop();
  StopCommands();
  // What still waits for the shell is given up, and the history says so.
  logic_.AbandonLaunches();
  if (launches_) launches_->Close();
  if (tray_) tray_->Remove();
  PostQuitMessage(0);
}

void Win32SchedulerWindow::OnCommand(HWND control, int code) {
  if (updating_) return;
  const auto found = bindings_.find(control);
  if (found == bindings_.end()) return;
  const Binding& binding = found->second;
  switch (binding.role) {
    case Role::CheckBox:
      if (code == BN_CLICKED) {
        logic_.CheckBoxToggled(binding.slot, SendMessageA(control, BM_GETCHECK, 0, 0) == BST_CHECKED);
      }
      break;
    case Role::Button:
      if (code == BN_CLICKED) (logic_.*binding.click)();
      break;
    case Role::NameBox:
      if (code == EN_CHANGE) logic_.TextEdited(binding.slot, binding.field, WindowText(control));
      break;
    case Role::TextBox:
      if (code == CBN_EDITCHANGE) {
        logic_.TextEdited(binding.slot, binding.field, WindowText(control));
      } else if (code == CBN_SELCHANGE) {
        // The box's text follows the choice only after this notification.
        const auto index = static_cast<int>(SendMessageA(control, CB_GETCURSEL, 0, 0));
        if (index >= 0) logic_.TextEdited(binding.slot, binding.field, ComboEntry(control, index));
      }
      break;
    default:
      break;
  }
}

void Win32SchedulerWindow::OnPickerChanged(HWND picker, TimeOfDay time) {
  if (updating_) return;
  const auto found = bindings_.find(picker);
  if (found == bindings_.end()) return;
  const Binding& binding = found->second;
  if (binding.role == Role::StartPicker || binding.role == Role::StopPicker) {
    logic_.TimeEdited(binding.slot, binding.field, time);
  }
}

void Win32SchedulerWindow::EndSession() {
  if (sessionEnded_) return;
  sessionEnded_ = true;
  // No command changes the schedule behind the last save.
  StopCommands();
  logic_.SessionEnding();
}

void Win32SchedulerWindow::ServeCommands(std::function<void()> answerWaiting, std::function<void()> stopListening) {
  answerCommands_ = std::move(answerWaiting);
  stopCommands_ = std::move(stopListening);
}

void Win32SchedulerWindow::CommandsWaiting() const { PostMessageA(window_, kCommandsWaiting, 0, 0); }

void Win32SchedulerWindow::StopCommands() {
  answerCommands_ = nullptr;
  if (const std::function<void()> stop = std::exchange(stopCommands_, nullptr)) stop();
}

void Win32SchedulerWindow::ReadFormatAgain() {
  const TimeFormat format = readFormat_();
  logic_.SetFormat(format);
  SetPickerFormat(clockDisplay_, format);
  for (const auto& [control, binding] : bindings_) {
    if (binding.role == Role::StartPicker || binding.role == Role::StopPicker) SetPickerFormat(control, format);
  }
  logic_.RefreshClicked();
}

int Win32SchedulerWindow::Run(int showCommand) {
  // Start-up runs before the window is first seen, so that a first start
  // never shows a half-loaded window under its error box (its boxes open
  // once the window shows). Started minimised, it runs all the same, and its
  // boxes wait for the first restore.
  logic_.StartUp(StartsMinimised(showCommand) ? FirstShow::Minimised : FirstShow::Normal);
  ShowWindow(window_, showCommand);
  // One message at a time, the timer looked at before each: its tick comes
  // at its time, between two messages.
  MSG message;
  while (true) {
    // The tick's handler boundary, as any window message's.
    bool waited = true;
    bool failed = true;
    logic_.Guarded([&] {
      waited = ticker_->WaitForMessage();
      failed = false;
    });
    if (failed) continue;
    if (!waited) return 1;
    if (!PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) continue;
    if (message.message == WM_QUIT) return static_cast<int>(message.wParam);
    if (HandleTab(message)) continue;
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

bool Win32SchedulerWindow::HandleTab(const MSG& message) {
  if (message.message != WM_KEYDOWN || message.wParam != VK_TAB) return false;
  if (message.hwnd != window_ && !IsChild(window_, message.hwnd)) return false;
  if (GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0) return false;
  HWND next = tabs_.Next(message.hwnd, GetKeyState(VK_SHIFT) < 0);
  if (next == nullptr) return true;
  SetFocus(next);
  // A text box reached by Tab has its whole text selected, as in a dialog.
  char className[16] = {};
  GetClassNameA(next, className, sizeof className);
  if (std::strcmp(className, "Edit") == 0 && next != memo_) SendMessageA(next, EM_SETSEL, 0, -1);
  return true;
}

}  // namespace planora::ui
