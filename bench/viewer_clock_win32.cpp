// Stands in for the viewer when bench/win32_figures.sh measures planora.exe's
// firing delay under Wine: first thing, it reads the precise system time, then
// appends one line to a file beside itself named after it (Vidmora.exe
// appends to Vidmora.log): that time in nanoseconds since 1970 (UTC), one
// blank, and GetCommandLineA() byte for byte. Two copies started together
// each append their line whole.
//
// A GUI program, as the viewer is: no console opens. The script builds it
// itself with the MinGW-w64 compiler (it is not part of the CMake build).

#define WIN32_LEAN_AND_MEAN
#define _WIN32_WINNT 0x0602  // GetSystemTimePreciseAsFileTime
#include <windows.h>

#include <cstdint>
#include <string>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  // Before anything else: the moment the viewer's code starts running.
  FILETIME now{};
  GetSystemTimePreciseAsFileTime(&now);
  const std::uint64_t ticks = (static_cast<std::uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
  // 100-ns ticks since 1601 into nanoseconds since 1970.
  const std::uint64_t unixNs = (ticks - 116'444'736'000'000'000ULL) * 100ULL;

  char self[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, self, MAX_PATH);
  if (length == 0 || length == MAX_PATH) return 2;
  std::string log(self, length);
  if (const std::size_t dot = log.rfind('.'); dot != std::string::npos) log.erase(dot);
  log += ".log";

  const std::string line = std::to_string(unixNs) + " " + GetCommandLineA() + "\n";
  // Another copy may hold the file for a moment: wait for it.
  HANDLE file = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < 500 && file == INVALID_HANDLE_VALUE; ++attempt) {
    file = CreateFileA(log.c_str(), FILE_APPEND_DATA, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) Sleep(10);
  }
  if (file == INVALID_HANDLE_VALUE) return 3;
  DWORD written = 0;
  const bool complete =
      WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr) && written == line.size();
  CloseHandle(file);
  return complete ? 0 : 4;
}
