#pragma once
// For the Windows stand-ins of other programs: the path of a file beside the
// running program, named after it with another ending (C:\t\Vidmora.exe and
// ".log" give C:\t\Vidmora.log); empty when the program's own path cannot be
// read. Header-only, so that a one-file program can take it in.

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstddef>
#include <string>

namespace planora {

inline std::string BesideSelf(const char* ending) {
  char self[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, self, MAX_PATH);
  if (length == 0 || length == MAX_PATH) return {};
  std::string path(self, length);
  if (const std::size_t dot = path.rfind('.'); dot != std::string::npos) path.erase(dot);
  return path + ending;
}

}  // namespace planora
