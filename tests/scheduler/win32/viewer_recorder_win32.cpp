// Stands in for the viewer on Windows: appends one line to a file beside
// itself named after it (Vidmora.exe appends to Vidmora.log): the command line
// it was started with, GetCommandLineA() byte for byte, and a line feed. Two
// copies started together each append their line whole. The package checks
// put it in place of netsh.exe too (netsh.log), to read the installer's
// firewall commands.
//
// Built with PLANORA_VIEWER_CLOCK (as bench/win32_figures.sh builds it, to
// measure planora.exe's firing delay under Wine), it first thing reads the
// precise system time and puts it before the command line: nanoseconds since
// 1970 (UTC) and one blank.
//
// A GUI program, as the viewer is: no console opens.

#define WIN32_LEAN_AND_MEAN
#ifdef PLANORA_VIEWER_CLOCK
#define _WIN32_WINNT 0x0602  // GetSystemTimePreciseAsFileTime
#endif
#include <windows.h>

#include <cstdint>
#include <string>

#include "beside_self_win32.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  std::string line;
#ifdef PLANORA_VIEWER_CLOCK
  // Before anything else: the moment the viewer's code starts running.
  FILETIME now{};
  GetSystemTimePreciseAsFileTime(&now);
  const std::uint64_t ticks = (static_cast<std::uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
  // 100-ns ticks since 1601 into nanoseconds since 1970.
  const std::uint64_t unixNs = (ticks - 116'444'736'000'000'000ULL) * 100ULL;
  line = std::to_string(unixNs) + " ";
#endif

  const std::string log = planora::BesideSelf(".log");
  if (log.empty()) return 2;

  line += GetCommandLineA();
  line += "\n";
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
