// planora.exe: the daily recording scheduler on Windows. One window, Form1,
// holds the schedule; its one-second timer fires the stored slots. A GUI
// program: no console, and everything it needs linked in.

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "form_layout_table.h"
#include "history_file.h"
#include "launch_hold_win32.h"
#include "launcher_win32.h"
#include "locale_format.h"
#include "power_win32.h"
#include "registry_win32.h"
#include "scheduler_window.h"
#include "system_clock.h"
#include "text_files.h"
#include "user_instance_win32.h"
#include "win32_dpi.h"
#include "win32_running_window.h"
#include "win32_scheduler_window.h"
#include "working_folder.h"

namespace {

// How long a start waits for a copy that is ending (its last save) to go.
constexpr std::chrono::seconds kEndingPatience{10};

void WriteStandardError(const std::string& text) {
  HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  if (error == nullptr || error == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(error, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

std::string CurrentFolder() {
  std::string folder(GetCurrentDirectoryA(0, nullptr), '\0');
  folder.resize(GetCurrentDirectoryA(static_cast<DWORD>(folder.size()), folder.data()));
  return folder;
}

// One planora per user: the lock when this start runs (none when it cannot
// be made: told on standard error), or the exit code of a start that meets
// a running copy.
struct UserStart {
  std::unique_ptr<planora::UserInstanceLock> lock;
  std::optional<int> exitCode;
};

UserStart ClaimTheUser(const std::string& title) {
  using namespace planora;
  UserStart start;
  try {
    start.lock = std::make_unique<UserInstanceLock>();
  } catch (const std::exception& error) {
    WriteStandardError(std::string("planora: ") + error.what() + "; nothing keeps a second copy from running\n");
    return start;
  }
  try {
    const UserClaim claim = ClaimUserInstance(*start.lock, CurrentFolder(), kEndingPatience, ui::ShowRunningWindow);
    if (claim.outcome == UserClaim::Outcome::RunsInThisSession) {
      WriteStandardError("planora is already running in " + claim.runningFolder + "\n");
      start.exitCode = 0;
    } else if (claim.outcome == UserClaim::Outcome::RunsInAnotherSession) {
      MessageBoxA(nullptr, "planora is already running in another session.", title.c_str(), MB_ICONINFORMATION | MB_OK);
      start.exitCode = 0;
    }
  } catch (const std::exception& error) {
    MessageBoxA(nullptr, ErrorBoxText(error.what()).c_str(), title.c_str(), MB_ICONERROR | MB_OK);
    start.exitCode = 1;
  }
  return start;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
  using namespace planora;
  const std::string title(ui::kApplicationTitle);
  // Before any window: every window is drawn at its screen's own density.
  ui::DeclareDpiAwareness();
  // First of all, and kept to the very end: the lock goes after the last save.
  const UserStart start = ClaimTheUser(title);
  if (start.exitCode) return *start.exitCode;
  try {
    SystemClock clock;
    DiskTextFiles files;
    // The window owns what the shell shows while it starts a program, from
    // the threads that the window hands its launches to.
    HWND owner = nullptr;
    WindowServices services{
        clock,
        files,
        [] { return std::make_unique<WindowsRegistry>(); },
        [&owner](const std::string& file, const std::string& parameters) {
          WaitWhileLaunchHeld(file);
          return Launch(owner, file, parameters);
        },
        ReadLocaleTimeFormat(),
    };
    services.fullPath = FullPath;
    services.reportError = SayOnStandardError;
    HistoryFile history(DefaultHistoryPath());
    services.history = &history;
    // Before the window, which lets go of its requests when it goes.
    WindowsPower power;
    services.power = &power;
    ui::Win32SchedulerWindow form(instance, services, [] { return ReadLocaleTimeFormat(); });
    owner = form.hwnd();
    return form.Run(showCommand);
  } catch (const std::exception& error) {
    MessageBoxA(nullptr, ErrorBoxText(error.what()).c_str(), title.c_str(), MB_ICONERROR | MB_OK);
    return 1;
  }
}
