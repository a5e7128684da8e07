/*
 * Turns a wide path into ANSI text with two conversion calls, one to measure and one to fill.
 */
#include "path_text_win32.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>

namespace planora::remote {

std::string PathText(const std::filesystem::path& path) {
  const std::wstring& wide = path.native();
  // The conversion rejects a length of zero, so an empty path returns early.
  if (wide.empty()) return {};
  const int length =
      WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(std::max(length, 0)), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), text.data(), length, nullptr, nullptr);
  return text;
}

}  // namespace planora::remote
