// planora.exe: the daily recording scheduler on Windows. One window, Form1,
// holds the schedule; its one-second timer fires the stored slots. A GUI
// program: no console, and everything it needs linked in.

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <exception>
#include <memory>
#include <string>

#include "form_layout_table.h"
#include "history_file.h"
#include "launcher_win32.h"
#include "locale_format.h"
#include "power_win32.h"
#include "registry_win32.h"
#include "scheduler_window.h"
#include "system_clock.h"
#include "text_files.h"
#include "win32_scheduler_window.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
  using namespace planora;
  const std::string title(ui::kApplicationTitle);
  try {
    SystemClock clock;
    DiskTextFiles files;
    // The window owns what the shell shows while it starts a program.
    HWND owner = nullptr;
    WindowServices services{
        clock,
        files,
        [] { return std::make_unique<WindowsRegistry>(); },
        [&owner](const std::string& file, const std::string& parameters) { return Launch(owner, file, parameters); },
        ReadLocaleTimeFormat(),
    };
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
