// One planora.exe per user under Wine: a second start brings the running
// window back and ends with 0, saying where the running copy works; a copy
// ended by TerminateProcess keeps nobody from starting.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "planora_process_win32.h"
#include "win32_scheduler_window.h"

namespace planora::win32_test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

BOOL CALLBACK CountSchedulerWindows(HWND window, LPARAM count) {
  if (ClassOf(window) == ui::Win32SchedulerWindow::kClassName) ++*reinterpret_cast<int*>(count);
  return TRUE;
}

int SchedulerWindows() {
  int count = 0;
  EnumWindows(&CountSchedulerWindows, reinterpret_cast<LPARAM>(&count));
  return count;
}

class PlanoraSingleWin32 : public PlanoraWin32 {
 protected:
  // Starts one more planora.exe in the working folder, its standard error
  // into `standardError`, and waits for it to end; its exit code, or -1.
  int StartAnotherAndWait(const std::string& standardError) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE file = CreateFileA(standardError.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(file, INVALID_HANDLE_VALUE);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = file;
    startup.hStdError = file;
    PROCESS_INFORMATION process{};
    std::string commandLine = std::string("\"") + PLANORA_EXE + "\"";
    const BOOL started = CreateProcessA(PLANORA_EXE, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        work_.c_str(), &startup, &process);
    CloseHandle(file);
    EXPECT_TRUE(started) << GetLastError();
    if (!started) return -1;
    DWORD code = static_cast<DWORD>(-1);
    if (WaitForSingleObject(process.hProcess, 30'000) == WAIT_OBJECT_0) {
      GetExitCodeProcess(process.hProcess, &code);
    } else {
      TerminateProcess(process.hProcess, 99);
      WaitForSingleObject(process.hProcess, 10'000);
    }
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    return static_cast<int>(code);
  }

  static std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

TEST_F(PlanoraSingleWin32, ASecondStartRestoresTheRunningWindowAndEndsWithZero) {
  Start();
  ShowWindow(window_, SW_MINIMIZE);
  ASSERT_TRUE(WaitFor([&] { return IsIconic(window_) != FALSE; }, 10s));

  const std::string standardError = root_ + "\\second.txt";
  EXPECT_EQ(StartAnotherAndWait(standardError), 0);
  const std::string said = ReadText(standardError);
  const std::string opening = "planora is already running in ";
  ASSERT_TRUE(said.starts_with(opening) && said.ends_with("\n")) << said;
  EXPECT_TRUE(fs::equivalent(said.substr(opening.size(), said.size() - opening.size() - 1), work_)) << said;

  EXPECT_TRUE(Running());
  EXPECT_TRUE(IsWindow(window_));
  EXPECT_TRUE(WaitFor([&] { return IsIconic(window_) == FALSE && IsWindowVisible(window_) != FALSE; }, 10s));
  EXPECT_EQ(SchedulerWindows(), 1);
}

TEST_F(PlanoraSingleWin32, ACopyEndedByTerminateProcessKeepsNobodyFromStarting) {
  Start();
  TerminateProcess(process_.hProcess, 9);
  ASSERT_EQ(WaitForExit(10s), 9);
  CloseHandle(process_.hProcess);
  CloseHandle(process_.hThread);
  process_ = {};
  window_ = nullptr;

  Start();  // shows its window: it runs
  EXPECT_TRUE(Running());
  EXPECT_EQ(SchedulerWindows(), 1);
}

}  // namespace
}  // namespace planora::win32_test
