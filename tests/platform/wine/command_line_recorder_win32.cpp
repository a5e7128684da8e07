// Stands in for the viewer under Wine: writes the command line it was started
// with, GetCommandLineA() byte for byte, to a file beside itself named after
// it (Vidmora.exe writes Vidmora.command-line). The file is written under
// another name first and then renamed, so that it appears whole.
//
// Built for Windows with MinGW-w64 as a GUI program, as the viewer is.

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstring>
#include <string>

int main() {
  char self[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, self, MAX_PATH);
  if (length == 0 || length == MAX_PATH) return 2;
  std::string record(self, length);
  if (const std::size_t dot = record.rfind('.'); dot != std::string::npos) record.erase(dot);
  const std::string partial = record + ".partial";
  record += ".command-line";

  const char* commandLine = GetCommandLineA();
  const DWORD size = static_cast<DWORD>(std::strlen(commandLine));
  HANDLE file = CreateFileA(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 3;
  DWORD written = 0;
  const bool complete = WriteFile(file, commandLine, size, &written, nullptr) && written == size;
  CloseHandle(file);
  if (!complete || !MoveFileExA(partial.c_str(), record.c_str(), MOVEFILE_REPLACE_EXISTING)) return 4;
  return 0;
}
