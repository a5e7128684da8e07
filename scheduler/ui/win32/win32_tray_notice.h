#pragma once
// Desktop notifications on Windows: a balloon from planora's icon in the
// notification area. The icon is added with the first notice, and removed
// when planora ends, so that no dead icon stays behind in the tray.
//
// Whether the shell took each call is written in the history: a balloon
// nobody saw (no shell, Focus Assist) must not pass for one told.

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <string>

#include "clock.h"
#include "history.h"

namespace planora::ui {

class Win32TrayNotice {
 public:
  // `window` takes the icon's messages; `icon` is shown in the tray.
  Win32TrayNotice(HWND window, HICON icon, Clock& clock, History* history);
  Win32TrayNotice(const Win32TrayNotice&) = delete;
  Win32TrayNotice& operator=(const Win32TrayNotice&) = delete;
  ~Win32TrayNotice() { Remove(); }

  // Shell_NotifyIconW: NIM_ADD once, then NIM_MODIFY with NIF_INFO and the
  // error icon; the texts are UTF-8, cut to what a balloon holds.
  void Show(const std::string& summary, const std::string& body) noexcept;
  // NIM_DELETE, if the icon was added.
  void Remove() noexcept;

 private:
  NOTIFYICONDATAW Data() const;
  void Note(const std::string& what) noexcept;

  HWND window_;
  HICON icon_;
  Clock& clock_;
  History* history_;
  bool added_ = false;
};

}  // namespace planora::ui
