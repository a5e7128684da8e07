#include "win32_tray_notice.h"

#include <algorithm>
#include <cwchar>

#include "wide_text_win32.h"

namespace planora::ui {

namespace {

// planora has one icon of its own in the tray.
constexpr UINT kIconId = 1;

// `text` (UTF-8) into `field`, cut to fit with its terminating zero.
template <std::size_t N>
void CopyInto(WCHAR (&field)[N], const std::string& text) {
  field[0] = L'\0';
  const std::wstring wide = WideFrom(text, CP_UTF8);
  const std::size_t kept = std::min(wide.size(), N - 1);
  std::wmemcpy(field, wide.data(), kept);
  field[kept] = L'\0';
}

}  // namespace

Win32TrayNotice::Win32TrayNotice(HWND window, HICON icon, Clock& clock, History* history)
    : window_(window), icon_(icon), clock_(clock), history_(history) {}

NOTIFYICONDATAW Win32TrayNotice::Data() const {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = window_;
  data.uID = kIconId;
  return data;
}

void Win32TrayNotice::Note(const std::string& what) noexcept {
  try {
    const ClockReading now = clock_.Read();
    AppendTo(history_, NoteLine({now.local, now.utcOffsetSeconds}, what));
  } catch (...) {
  }
}

void Win32TrayNotice::Show(const std::string& summary, const std::string& body) noexcept {
  if (!added_) {
    NOTIFYICONDATAW data = Data();
    data.uFlags = NIF_ICON | NIF_TIP;
    data.hIcon = icon_;
    CopyInto(data.szTip, "planora");
    added_ = Shell_NotifyIconW(NIM_ADD, &data) != FALSE;
    Note(added_ ? "notification area: icon added" : "notification area: icon not added");
    if (!added_) return;
  }
  NOTIFYICONDATAW data = Data();
  data.uFlags = NIF_INFO;
  data.dwInfoFlags = NIIF_ERROR;
  CopyInto(data.szInfoTitle, summary);
  CopyInto(data.szInfo, body);
  const bool shown = Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
  Note(shown ? "notification area: balloon shown" : "notification area: balloon not shown");
}

void Win32TrayNotice::Remove() noexcept {
  if (!added_) return;
  added_ = false;
  NOTIFYICONDATAW data = Data();
  Shell_NotifyIconW(NIM_DELETE, &data);
}

}  // namespace planora::ui
