// planora-wine-start: starts a Windows program under Wine with its command
// line exactly as the scheduler wrote it.
//
//   wine planora-wine-start.exe <program> <parameter text>
//
// Wine gives a Windows program a command line built from its Unix arguments,
// each one quoted on its own, so that a parameter text split into arguments
// would reach the viewer re-quoted (/CH:"SKYCinema 1" as "/CH:SKYCinema 1").
// This small Windows program takes the text as one argument, which Wine's
// quoting hands back whole, and starts <program> with the command line
// "<program>" <parameter text>, the text unchanged, as the Windows shell does.
//
// <program> is a Unix path: an absolute one becomes the Windows path of the
// same file, a relative one stays relative to the working folder, which Wine
// carries over. Exit status: 0 once the program has started, 1 when it could
// not be started, 2 for a wrong call.
//
// Built for Windows with MinGW-w64 as a GUI program (no console window),
// linked statically, and placed beside the planora program.

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <string>

namespace {

// Wine's code page for text in the Unix side's encoding (CP_UNIXCP).
constexpr UINT kUnixCodePage = 65010;

// kernel32's wine_get_dos_file_name: the Windows path of a Unix path, in a
// buffer from the process heap, or null.
using DosFileNameFunction = WCHAR*(CDECL*)(const char*);

std::wstring WindowsPathOfUnixPath(const std::wstring& unixPath) {
  const FARPROC found = GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_dos_file_name");
  if (found == nullptr) return {};  // not Wine
  // Through the generic function pointer type, which converts to any other.
  const auto dosFileName = reinterpret_cast<DosFileNameFunction>(reinterpret_cast<void (*)()>(found));

  const int size = WideCharToMultiByte(kUnixCodePage, 0, unixPath.c_str(), -1, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return {};
  std::string bytes(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(kUnixCodePage, 0, unixPath.c_str(), -1, bytes.data(), size, nullptr, nullptr);

  WCHAR* converted = dosFileName(bytes.c_str());
  if (converted == nullptr) return {};
  std::wstring path(converted);
  HeapFree(GetProcessHeap(), 0, converted);
  return path;
}

std::wstring WindowsPath(std::wstring path) {
  if (!path.empty() && path.front() == L'/') return WindowsPathOfUnixPath(path);
  for (wchar_t& c : path) {
    if (c == L'/') c = L'\\';
  }
  return path;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2 || argc > 3) return 2;
  const std::wstring program = WindowsPath(argv[1]);
  if (program.empty()) return 1;
  const std::wstring parameters = argc == 3 ? argv[2] : L"";

  std::wstring commandLine = L"\"" + program + L"\"";
  if (!parameters.empty()) commandLine += L" " + parameters;

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOW;
  PROCESS_INFORMATION process{};
  // No new working folder and the same environment: the program starts where
  // the scheduler runs, as it would from the Windows shell.
  if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process)) {
    return 1;
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return 0;
}
