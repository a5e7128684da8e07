/*
 * Each direction calls the system twice, first without a buffer to learn the length, then to fill
 * a string of that size.
 */
#include "wide_text_win32.h"

#include <algorithm>
#include <limits>

namespace planora {

namespace {

// The calls count in int; a longer text is taken up to that length.
int CallSize(std::size_t size) {
  return static_cast<int>(std::min<std::size_t>(size, std::numeric_limits<int>::max()));
}

}  // namespace

std::wstring WideFrom(std::string_view text, UINT codePage) {
  if (text.empty()) return {};
  const int size = CallSize(text.size());
  // With the size given, no terminator is counted or written: the two UTF-8 bytes of "é" give
  // length 1.
  const int length = MultiByteToWideChar(codePage, 0, text.data(), size, nullptr, 0);
  if (length <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(codePage, 0, text.data(), size, wide.data(), length);
  return wide;
}

std::string NarrowFrom(std::wstring_view wide, UINT codePage) {
  if (wide.empty()) return {};
  const int size = CallSize(wide.size());
  // The last two arguments must be null for CP_UTF8, or the call fails.
  const int length = WideCharToMultiByte(codePage, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return {};
  std::string text(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(codePage, 0, wide.data(), size, text.data(), length, nullptr, nullptr);
  return text;
}

}  // namespace planora
