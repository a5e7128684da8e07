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

#include "beside_self_win32.h"

int main() {
  const std::string record = planora::BesideSelf(".command-line");
  const std::string partial = planora::BesideSelf(".partial");
  if (record.empty() || partial.empty()) return 2;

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
