// planora.exe's window procedure is the boundary of every message: a service
// that fails behind a handler (here the clock, behind "AGGIORNA GRAFICO -->")
// ends in the error box, whatever it throws, and never crosses into Windows,
// where an exception through a window procedure is undefined. A start
// minimised keeps the box for the user's first look, as it keeps start-up's.
// The real window under Wine, in this process, with the store in memory.

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "fake_clock.h"
#include "form_layout_table.h"
#include "memory_store.h"
#include "times.h"
#include "win32_scheduler_window.h"

namespace planora::ui {
namespace {

using namespace std::chrono_literals;

// What the clock throws while it fails.
enum class Throws { Nothing, Error, NonError };

class FailingClock : public test::FakeClock {
 public:
  explicit FailingClock(const Throws& throws) : FakeClock(test::At(12, 0, 0)), throws_(throws) {}
  TimeOfDay Now() override {
    Check();
    return FakeClock::Now();
  }
  ClockReading Read() override {
    Check();
    return FakeClock::Read();
  }

 private:
  void Check() const {
    if (throws_ == Throws::Error) throw std::runtime_error("the clock cannot be read");
    if (throws_ == Throws::NonError) throw 42;
  }
  const Throws& throws_;
};

// Presses OK on each error box of this process as it opens, and keeps its text.
class BoxCloser {
 public:
  BoxCloser() : thread_([this] { Run(); }) {}
  BoxCloser(const BoxCloser&) = delete;
  BoxCloser& operator=(const BoxCloser&) = delete;
  ~BoxCloser() {
    stop_ = true;
    thread_.join();
  }
  std::vector<std::string> Take() {
    const std::lock_guard lock(mutex_);
    return std::exchange(texts_, {});
  }

 private:
  static BOOL CALLBACK Look(HWND window, LPARAM data) {
    auto* self = reinterpret_cast<BoxCloser*>(data);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    char className[16] = {};
    GetClassNameA(window, className, sizeof className);
    char title[64] = {};
    GetWindowTextA(window, title, sizeof title);
    if (process != GetCurrentProcessId() || std::string(className) != "#32770" ||
        std::string(title) != kApplicationTitle || !self->seen_.insert(window).second) {
      return TRUE;
    }
    char text[256] = {};
    GetWindowTextA(GetDlgItem(window, 0xFFFF), text, sizeof text);
    {
      const std::lock_guard lock(self->mutex_);
      self->texts_.emplace_back(text);
    }
    PostMessageA(GetDlgItem(window, IDOK), BM_CLICK, 0, 0);
    return TRUE;
  }
  void Run() {
    while (!stop_) {
      EnumWindows(&BoxCloser::Look, reinterpret_cast<LPARAM>(this));
      std::this_thread::sleep_for(10ms);
    }
  }

  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<std::string> texts_;
  std::set<HWND> seen_;
  std::thread thread_;
};

struct Found {
  const char* text;
  HWND control = nullptr;
};

BOOL CALLBACK FindByText(HWND window, LPARAM data) {
  auto* found = reinterpret_cast<Found*>(data);
  char text[64] = {};
  GetWindowTextA(window, text, sizeof text);
  if (std::string(text) != found->text) return TRUE;
  found->control = window;
  return FALSE;
}

class Win32WindowBoundary : public ::testing::Test {
 protected:
  Win32WindowBoundary() {
    files.files["canali.txt"] = "RAI1\r\n";
    files.files[std::string(kViewerFile)] = "";
  }

  std::unique_ptr<Win32SchedulerWindow> MakeWindow() {
    return std::make_unique<Win32SchedulerWindow>(GetModuleHandleA(nullptr),
                                                  WindowServices{
                                                      .clock = clock,
                                                      .files = files,
                                                      .makeRegistry = [this] { return registry.Borrow(); },
                                                      .launch =
                                                          [](const std::string&, const std::string&) {
                                                            return LaunchResult{true, {}};
                                                          },
                                                      .format = TimeFormat{},
                                                  },
                                                  [] { return TimeFormat{}; });
  }

  // "AGGIORNA GRAFICO -->" clicked, as its notification reaches the window.
  static void ClickRefresh(HWND window) {
    Found found{"AGGIORNA GRAFICO -->"};
    EnumChildWindows(window, &FindByText, reinterpret_cast<LPARAM>(&found));
    ASSERT_NE(found.control, nullptr);
    SendMessageA(GetParent(found.control), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(found.control), BN_CLICKED),
                 reinterpret_cast<LPARAM>(found.control));
  }

  // The window thread's messages for `ms` milliseconds: the boxes open here.
  static void Pump(std::chrono::milliseconds ms) {
    const auto end = std::chrono::steady_clock::now() + ms;
    MSG message;
    while (std::chrono::steady_clock::now() < end) {
      while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
      }
      std::this_thread::sleep_for(5ms);
    }
  }

  static void ExpectBoxes(const std::vector<std::string>& boxes, const std::string& text) {
    ASSERT_FALSE(boxes.empty());
    for (const std::string& box : boxes) EXPECT_EQ(box, text);
  }

  Throws throws = Throws::Nothing;
  FailingClock clock{throws};
  test::MemoryFiles files;
  test::MemoryRegistry registry;
  BoxCloser boxes;
};

TEST_F(Win32WindowBoundary, AFailingClockBehindAButtonEndsInTheErrorBoxWhateverItThrows) {
  const std::vector<std::pair<Throws, std::string>> cases = {{Throws::Error, "the clock cannot be read."},
                                                             {Throws::NonError, "unknown error."}};
  auto window = MakeWindow();
  window->logic().StartUp();
  ShowWindow(window->hwnd(), SW_SHOWNORMAL);
  Pump(200ms);
  ASSERT_TRUE(boxes.Take().empty());
  for (const auto& [what, text] : cases) {
    throws = what;
    ClickRefresh(window->hwnd());
    throws = Throws::Nothing;
    Pump(500ms);
    ExpectBoxes(boxes.Take(), text);
  }
}

TEST_F(Win32WindowBoundary, StartedMinimisedTheBoxWaitsForTheFirstRestore) {
  auto window = MakeWindow();
  window->logic().StartUp(FirstShow::Minimised);
  ShowWindow(window->hwnd(), SW_SHOWMINNOACTIVE);
  Pump(200ms);
  throws = Throws::Error;
  ClickRefresh(window->hwnd());
  throws = Throws::Nothing;
  Pump(500ms);
  EXPECT_TRUE(boxes.Take().empty());

  ShowWindow(window->hwnd(), SW_RESTORE);
  Pump(500ms);
  ExpectBoxes(boxes.Take(), "the clock cannot be read.");
}

}  // namespace
}  // namespace planora::ui
