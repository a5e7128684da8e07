#include "code_page_text_win32.h"

#include <limits>

#include "wide_text_win32.h"

namespace planora {

namespace {

// A code page's real number: CP_ACP names the system's.
UINT Resolved(UINT codePage) { return codePage == CP_ACP ? GetACP() : codePage; }

// `text` in UTF-16; none when it is not well-formed in `codePage` (checked
// for UTF-8 only: every byte means something in a single-byte code page).
std::optional<std::wstring> Wide(std::string_view text, UINT codePage) {
  if (text.empty()) return std::wstring();
  if (text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return std::nullopt;
  const DWORD flags = codePage == CP_UTF8 ? MB_ERR_INVALID_CHARS : 0;
  const int size = static_cast<int>(text.size());
  const int length = MultiByteToWideChar(codePage, flags, text.data(), size, nullptr, 0);
  if (length <= 0) return std::nullopt;
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(codePage, flags, text.data(), size, wide.data(), length);
  return wide;
}

// `wide` in `codePage`; `lossless` (when given) tells whether every
// character had its own byte sequence there.
std::string Narrow(const std::wstring& wide, UINT codePage, bool* lossless) {
  if (lossless != nullptr) *lossless = true;
  if (wide.empty()) return {};
  // UTF-8 holds every character, and WideCharToMultiByte takes no
  // default-character arguments for it.
  const bool utf8 = codePage == CP_UTF8;
  const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
  BOOL usedDefault = FALSE;
  BOOL* used = utf8 ? nullptr : &usedDefault;
  const char* mark = utf8 ? nullptr : "?";
  const int size = static_cast<int>(wide.size());
  const int length = WideCharToMultiByte(codePage, flags, wide.data(), size, nullptr, 0, mark, used);
  if (length <= 0) {
    if (lossless != nullptr) *lossless = false;
    return std::string(wide.size(), '?');
  }
  std::string text(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(codePage, flags, wide.data(), size, text.data(), length, mark, used);
  if (lossless != nullptr && usedDefault) *lossless = false;
  return text;
}

}  // namespace

std::string CodePageToUtf8(std::string_view bytes, UINT codePage) {
  codePage = Resolved(codePage);
  // Bytes that are not in the code page at all (an undefined byte of a
  // double-byte code page) become U+FFFD, as MultiByteToWideChar gives them.
  const std::optional<std::wstring> wide = Wide(bytes, codePage);
  return wide ? Narrow(*wide, CP_UTF8, nullptr) : std::string();
}

std::string AnsiTextToUtf8(std::string_view bytes) { return CodePageToUtf8(bytes, CP_ACP); }

std::optional<std::string> Utf8ToCodePage(std::string_view text, UINT codePage) {
  codePage = Resolved(codePage);
  const std::optional<std::wstring> wide = Wide(text, CP_UTF8);
  if (!wide) return std::nullopt;
  bool lossless = true;
  std::string narrow = Narrow(*wide, codePage, &lossless);
  if (!lossless) return std::nullopt;
  // WC_NO_BEST_FIT_CHARS keeps Windows from writing a look-alike; the
  // round trip catches a code page (or a Wine) that does it all the same.
  const std::optional<std::wstring> back = Wide(narrow, codePage);
  if (!back || *back != *wide) return std::nullopt;
  return narrow;
}

std::string Utf8ToCodePageOrMarks(std::string_view text, UINT codePage) {
  codePage = Resolved(codePage);
  if (std::optional<std::string> exact = Utf8ToCodePage(text, codePage)) return *exact;
  // Bad bytes become U+FFFD first, which the code page then marks.
  const std::wstring wide = WideFrom(text, CP_UTF8);
  if (wide.empty()) return std::string(text.size(), '?');
  return Narrow(wide, codePage, nullptr);
}

std::string NotInCodePage(std::string_view field, UINT codePage) {
  return "'" + std::string(field) + "' holds a character that this PC's code page (" +
         std::to_string(Resolved(codePage)) + ") cannot hold";
}

}  // namespace planora
