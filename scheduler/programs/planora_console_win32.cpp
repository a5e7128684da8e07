// planora.com: planora's command line in a console program, installed beside
// planora.exe. cmd looks for .com before .exe, so `planora --list` runs this
// one, and the shell waits for it and gets its output and exit status (it
// would do neither for the GUI program). Without arguments that begin with
// "--" it starts planora.exe beside it and ends at once, as typing `planora`
// did before it was there.

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <string>
#include <vector>

#include "command_line.h"
#include "system_message_win32.h"

namespace {

std::string ThisProgram() {
  std::string path(MAX_PATH, '\0');
  for (;;) {
    const DWORD length = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

// planora.exe beside this program, in the same working folder and shown as
// this one was asked to be shown (start /min planora).
int StartTheWindow() {
  std::string program = ThisProgram();
  program.replace(program.size() - 4, 4, ".exe");
  STARTUPINFOA own{};
  own.cb = sizeof own;
  GetStartupInfoA(&own);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = own.dwFlags & STARTF_USESHOWWINDOW;
  startup.wShowWindow = own.wShowWindow;
  std::string commandLine = "\"" + program + "\"";
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process)) {
    const std::string message =
        "planora: Cannot start " + program + ": " + planora::SystemMessage(GetLastError()) + "\n";
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), message.data(), static_cast<DWORD>(message.size()), &written, nullptr);
    return 1;
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // First of all: DLLs that load later come from System32 alone, never from
  // the working folder (the current one), which every user may write.
  SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
  const std::vector<std::string> own = planora::OwnArguments(std::vector<std::string>(argv + 1, argv + argc));
  if (own.empty()) return StartTheWindow();
  return planora::RunCommandLine(own);
}
