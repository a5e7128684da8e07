// planora.exe: the daily recording scheduler on Windows. One window, Form1,
// holds the schedule; its one-second timer fires the stored slots. A GUI
// program: no console, and everything it needs linked in. Given arguments
// that begin with "--", it carries out planora's command line as planora.com
// does instead of starting a window; shells do not wait for a GUI program,
// so planora.com is the one for consoles and scripts.

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "code_page_text_win32.h"
#include "command_line.h"
#include "command_pipe_win32.h"
#include "form_layout_table.h"
#include "history_file.h"
#include "launch_hold_win32.h"
#include "launcher_win32.h"
#include "locale_format.h"
#include "power_win32.h"
#include "registry_win32.h"
#include "running_window_answer.h"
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

// Says once in the history what the claim met that another user owns.
void NoteForeignObjects(const planora::UserInstanceLock& lock, planora::History& history) {
  using namespace planora;
  const std::string found = lock.ForeignObjects();
  if (found.empty()) return;
  SystemClock clock;
  const ClockReading now = clock.Read();
  history.Append(NoteLine({now.local, now.utcOffsetSeconds}, found));
}

// The command line's pipe, answered on the window's thread; none (told on
// standard error) when it cannot be made.
std::unique_ptr<planora::CommandPipeServer> ListenForCommands(planora::ui::Win32SchedulerWindow& form) {
  using namespace planora;
  try {
    auto server = std::make_unique<CommandPipeServer>(CurrentUserSid(), [&form] { form.CommandsWaiting(); });
    CommandPipeServer& pipe = *server;
    form.ServeCommands(
        [&pipe, &form] {
          pipe.AnswerWaiting([&form](const std::string& line) { return AnswerRequestLine(form.logic(), line); });
        },
        [&pipe] { pipe.StopListening(); });
    return server;
  } catch (const std::exception& error) {
    WriteStandardError(std::string("planora: ") + error.what() + "; the command line cannot reach this copy\n");
    return nullptr;
  }
}

// The console that this program was started from, if any, for the command
// line's answer (best effort: its shell has not waited). Handles that the
// starter gave, such as a redirection into a file, are kept.
void AttachParentConsole() {
  if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
  for (const DWORD which : {STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
    const HANDLE given = GetStdHandle(which);
    if (given != nullptr && given != INVALID_HANDLE_VALUE) continue;
    const HANDLE console = CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       nullptr, OPEN_EXISTING, 0, nullptr);
    if (console != INVALID_HANDLE_VALUE) SetStdHandle(which, console);
  }
}

std::vector<std::string> ProgramArguments() {
  std::vector<std::string> arguments;
  for (int index = 1; index < __argc; ++index) arguments.emplace_back(__argv[index]);
  return arguments;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
  using namespace planora;
  // First of all: DLLs that load later (the shell's, the theme's) come from
  // System32 alone, never from the working folder (the current one), which
  // every user may write.
  SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (const std::vector<std::string> own = OwnArguments(ProgramArguments()); !own.empty()) {
    AttachParentConsole();
    return RunCommandLine(own);
  }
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
        .clock = clock,
        .files = files,
        .makeRegistry = [] { return std::make_unique<WindowsRegistry>(); },
        .launch =
            [&owner](const std::string& file, const std::string& parameters) {
              WaitWhileLaunchHeld(file);
              return Launch(owner, file, parameters);
            },
        .format = ReadLocaleTimeFormat(),
    };
    services.fullPath = FullPath;
    // The JSON listing is UTF-8; the window's texts are in the ANSI code page.
    services.textToUtf8 = AnsiTextToUtf8;
    services.reportError = SayOnStandardError;
    HistoryFile history(DefaultHistoryPath());
    services.history = &history;
    if (start.lock) NoteForeignObjects(*start.lock, history);
    // Before the window, which lets go of its requests when it goes.
    WindowsPower power;
    services.power = &power;
    // Before the window too: the window stops it when it goes.
    std::unique_ptr<CommandPipeServer> commands;
    ui::Win32SchedulerWindow form(instance, services, [] { return ReadLocaleTimeFormat(); });
    owner = form.hwnd();
    // Only the copy that holds the user's lock answers the command line.
    if (start.lock) commands = ListenForCommands(form);
    return form.Run(showCommand);
  } catch (const std::exception& error) {
    MessageBoxA(nullptr, ErrorBoxText(error.what()).c_str(), title.c_str(), MB_ICONERROR | MB_OK);
    return 1;
  }
}
