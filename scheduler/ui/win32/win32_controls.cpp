#include "win32_controls.h"

#include <stdexcept>

namespace planora::ui {

HFONT MakeDesignFont(int pixels, const DesignScale& scale) {
  // A negative height asks for the character height (the em), as the
  // window was designed.
  const std::string family(scale.FontFamily());
  return CreateFontA(-scale.FontPixels(pixels), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS,
                     family.c_str());
}

HWND MakeControl(const char* className, std::string_view text, DWORD style, HWND parent, Box box, int id, HFONT font,
                 DWORD exStyle) {
  const std::string caption(text);
  HWND control = CreateWindowExA(exStyle, className, caption.c_str(), style | WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS,
                                 box.left, box.top, box.width, box.height, parent,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleA(nullptr), nullptr);
  if (control == nullptr) throw std::runtime_error(std::string("Cannot create a ") + className + " control");
  SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  // Later controls lie in front of earlier ones, as they were designed.
  SetWindowPos(control, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  return control;
}

std::string WindowText(HWND window) {
  const LRESULT length = SendMessageA(window, WM_GETTEXTLENGTH, 0, 0);
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  const LRESULT got =
      SendMessageA(window, WM_GETTEXT, static_cast<WPARAM>(text.size()), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<std::size_t>(got < 0 ? 0 : got));
  return text;
}

std::string ComboEntry(HWND combo, int index) {
  const LRESULT length = SendMessageA(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
  if (length == CB_ERR) return {};
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  const LRESULT got =
      SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<std::size_t>(got == CB_ERR ? 0 : got));
  return text;
}

void SetComboText(HWND combo, const std::string& text) {
  if (WindowText(combo) == text) return;
  // CB_FINDSTRINGEXACT ignores case: the entries are compared here.
  const auto count = static_cast<int>(SendMessageA(combo, CB_GETCOUNT, 0, 0));
  for (int index = 0; index < count; ++index) {
    if (ComboEntry(combo, index) == text) {
      SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
      return;
    }
  }
  SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  SetWindowTextA(combo, text.c_str());
}

void SetComboList(HWND combo, const std::vector<std::string>& entries) {
  const std::string text = WindowText(combo);
  SendMessageA(combo, CB_RESETCONTENT, 0, 0);
  for (const std::string& entry : entries) {
    SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.c_str()));
  }
  SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  SetWindowTextA(combo, "");
  SetComboText(combo, text);
}

int TextWidth(HWND control, const std::string& text) {
  HDC dc = GetDC(control);
  if (dc == nullptr) return 0;
  const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(control, WM_GETFONT, 0, 0)));
  SIZE size{};
  GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(control, dc);
  return size.cx;
}

}  // namespace planora::ui
