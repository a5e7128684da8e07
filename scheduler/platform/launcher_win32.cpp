// Launching on Windows: the shell starts the program, or opens the document
// in the program registered for its type, and returns at once.

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// After windows.h, which it needs (this line keeps clang-format from sorting it first).
#include <shellapi.h>

#include <cstdint>

#include "launcher.h"
#include "launcher_win32.h"

namespace planora {

bool Launch(const std::string& file, const std::string& parameters) { return Launch(nullptr, file, parameters); }

bool Launch(HWND owner, const std::string& file, const std::string& parameters) {
  // No verb: the type's default action. No working directory: a relative
  // name resolves against ours ("../Vidmora.exe" lies one folder up).
  const HINSTANCE result = ShellExecuteA(owner, nullptr, file.c_str(), parameters.c_str(), nullptr, SW_SHOW);
  // Values above 32 mean success; the smaller ones are error codes.
  return reinterpret_cast<std::intptr_t>(result) > 32;
}

}  // namespace planora
