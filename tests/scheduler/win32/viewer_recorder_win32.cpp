// Stands in for the viewer on Windows: appends the command line it was
// started with, GetCommandLineA() byte for byte and then one line feed, to a
// file beside itself named after it (Vidmora.exe appends to Vidmora.log).
// Two copies started together each append their line whole.
//
// A GUI program, as the viewer is: no console opens.

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstring>
#include <string>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  char self[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, self, MAX_PATH);
  if (length == 0 || length == MAX_PATH) return 2;
  std::string log(self, length);
  if (const std::size_t dot = log.rfind('.'); dot != std::string::npos) log.erase(dot);
  log += ".log";

  const std::string line = std::string(GetCommandLineA()) + "\n";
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
