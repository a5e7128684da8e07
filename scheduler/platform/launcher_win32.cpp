// Launching on Windows: the shell starts the program, or opens the document
// in the program registered for its type, and returns at once.

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// After windows.h, which it needs (this line keeps clang-format from sorting it first).
#include <shellapi.h>

#include <cstdint>
#include <string>

#include "launcher.h"
#include "launcher_win32.h"
#include "shell_execute_error_win32.h"
#include "system_message_win32.h"

namespace planora {

namespace {

// ShellExecuteA's error code as a short text.
std::string ShellFailure(std::intptr_t code) {
  if (const char* text = ShellExecuteErrorText(code)) return text;
  // The others are the system's own error codes: file or path not found,
  // access denied, out of memory, not a valid program.
  std::string text = SystemMessage(static_cast<DWORD>(code));
  return text.empty() ? "error " + std::to_string(code) : text;
}

}  // namespace

LaunchResult Launch(const std::string& file, const std::string& parameters) {
  return Launch(nullptr, file, parameters);
}

LaunchResult Launch(HWND owner, const std::string& file, const std::string& parameters) {
  // No verb: the type's default action. No working directory: a relative
  // name resolves against ours ("../Vidmora.exe" lies one folder up).
  const HINSTANCE result = ShellExecuteA(owner, nullptr, file.c_str(), parameters.c_str(), nullptr, SW_SHOW);
  // Values above 32 mean success; the smaller ones are error codes.
  const auto code = reinterpret_cast<std::intptr_t>(result);
  if (code > 32) return LaunchResult{true, {}};
  return LaunchResult{false, ShellFailure(code)};
}

}  // namespace planora
