// The real planora.exe's window under Wine: its controls as designed, and the
// window driven by messages as another program would drive it, with the
// results in the real registry and on disk.

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "file_bytes.h"
#include "form_layout_table.h"
#include "locale_format.h"
#include "planora_process_win32.h"
#include "registry_win32.h"
#include "store.h"
#include "system_clock.h"
#include "time_format.h"
#include "timeline.h"
#include "times.h"

namespace planora::win32_test {
namespace {

using namespace std::chrono_literals;

using test::Plus;

// A schedule that loads without an error, with a channel in every row.
Schedule Loadable() {
  Schedule schedule;
  for (int slot : kRecordingSlots) schedule.Recording(slot).channel = "RAI1";
  return schedule;
}

// Sends `message` and waits for the window to handle it (at most 10 s).
LRESULT Send(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
  DWORD_PTR result = 0;
  SendMessageTimeoutA(window, message, wParam, lParam, SMTO_NORMAL, 10'000, &result);
  return static_cast<LRESULT>(result);
}

// A top-level window of the tests' own, on a thread of its own that answers
// its messages, as another program's window on the desk.
class OtherProgramWindow {
 public:
  OtherProgramWindow() {
    std::promise<std::pair<HWND, DWORD>> made;
    auto madeWindow = made.get_future();
    thread_ = std::thread([&made] {
      HWND self = CreateWindowExA(0, "Static", "another program", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 200, 100,
                                  nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
      MSG message;
      // The queue exists before the thread's id is given out.
      PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);
      made.set_value({self, self != nullptr ? GetCurrentThreadId() : 0});
      if (self == nullptr) return;
      while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
      DestroyWindow(self);
    });
    std::tie(window_, threadId_) = madeWindow.get();
  }
  ~OtherProgramWindow() {
    PostThreadMessageA(threadId_, WM_QUIT, 0, 0);
    thread_.join();
  }
  OtherProgramWindow(const OtherProgramWindow&) = delete;
  OtherProgramWindow& operator=(const OtherProgramWindow&) = delete;
  HWND window() const { return window_; }

 private:
  std::thread thread_;
  HWND window_ = nullptr;
  DWORD threadId_ = 0;
};

class PlanoraWindow : public PlanoraWin32 {
 protected:
  void StartWith(const Schedule& schedule, const std::string& notes = "",
                 const std::string& channels = "RAI1\r\nLa 7\r\n") {
    Store(schedule, notes);
    WriteWorkFile("canali.txt", channels);
    Start();
    // Start-up has loaded the schedule once Csceltacanale2 (empty as
    // designed) shows the stored channel.
    ASSERT_FALSE(schedule.Recording(2).channel.empty());
    ASSERT_TRUE(WaitFor(
        [&] {
          HWND channel2 = ControlAt(window_, "ComboBox", {302, 99, 113, 21});
          return channel2 != nullptr && TextOf(channel2) == schedule.Recording(2).channel;
        },
        20s));
  }

  HWND GroupBox() { return FindControl("Button", std::string(ui::kGroupBox.caption)); }
  HWND ChannelBox(int slot) {
    for (const ui::RecordingRowDesign& row : ui::kRecordingRows) {
      if (row.slot == slot) {
        const ui::Box& box = ui::kChannelBox;
        return ControlAt(window_, "ComboBox", {box.left, row.channelTop, box.width, box.height});
      }
    }
    return nullptr;
  }
  HWND StartPicker(int slot) {
    for (const ui::RecordingRowDesign& row : ui::kRecordingRows) {
      if (row.slot == slot) {
        const ui::Box& box = ui::kStartPicker;
        return ControlAt(window_, DATETIMEPICK_CLASSA, {box.left, row.startTop, box.width, box.height});
      }
    }
    return nullptr;
  }

  // Sets a picker's time by DTM_SETSYSTEMTIME, its SYSTEMTIME placed in planora's memory.
  void SetPickerTime(HWND picker, int hour, int minute, int second) {
    SYSTEMTIME time{};
    time.wYear = 2024;
    time.wMonth = 3;
    time.wDay = 5;
    time.wHour = static_cast<WORD>(hour);
    time.wMinute = static_cast<WORD>(minute);
    time.wSecond = static_cast<WORD>(second);
    void* remote = VirtualAllocEx(process_.hProcess, nullptr, sizeof time, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    ASSERT_NE(remote, nullptr);
    ASSERT_TRUE(WriteProcessMemory(process_.hProcess, remote, &time, sizeof time, nullptr));
    EXPECT_NE(Send(picker, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(remote)), 0);
    VirtualFreeEx(process_.hProcess, remote, 0, MEM_RELEASE);
  }
};

// Representative controls at their design values, written out here as
// numbers: where each stands within its parent, its size and its text.
TEST_F(PlanoraWindow, ControlsStandAsDesigned) {
  ASSERT_NO_FATAL_FAILURE(StartWith(Loadable()));
  HWND group = GroupBox();
  ASSERT_NE(group, nullptr);

  RECT inside{};
  GetClientRect(window_, &inside);
  EXPECT_EQ(inside.right, 759);
  EXPECT_EQ(inside.bottom, 515);
  EXPECT_EQ(TextOf(window_), "Vidmora Scheduler Giornaliero Esterno  - versione TEST 1.0");
  // A caption bar without buttons.
  EXPECT_EQ(GetWindowLongPtrA(window_, GWL_STYLE) & (WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX), 0);

  const struct {
    bool inGroupBox;
    const char* className;
    Place place;
    const char* text;
  } controls[] = {
      {false, "Button", {3, 8, 417, 481}, "SCHEDULA"},
      {false, "Button", {109, 23, 75, 42}, "Minimizza"},
      {false, "Button", {187, 27, 54, 17}, "Ricarica"},
      {false, "Button", {187, 48, 53, 17}, "Salva"},
      {false, "Button", {273, 19, 138, 25}, "AGGIORNA GRAFICO -->"},
      {true, "Button", {239, 40, 50, 17}, "Esci"},
      {true, "Button", {296, 46, 113, 17}, "Edit lista canali"},
      {false, "Button", {14, 73, 17, 17}, ""},              // CheckBox1
      {true, "Button", {10, 252, 97, 17}, "s"},             // CheckBox12
      {false, "Button", {10, 374, 71, 17}, "spegni alle"},  // CheckBox7
      {false, "Edit", {38, 72, 97, 21}, "auto"},            // nomempg1
      {false, "SysDateTimePick32", {142, 72, 73, 25}, nullptr},
      {false, "SysDateTimePick32", {222, 206, 73, 25}, nullptr},  // tempstop6
      {false, "SysDateTimePick32", {90, 371, 73, 25}, nullptr},   // tempstart7
      {false, "ComboBox", {302, 72, 113, 21}, "RAI1"},            // Csceltacanale1
      {false, "ComboBox", {29, 399, 79, 21}, "click.aut"},        // Edit1
      {true, "Edit", {184, 336, 228, 137}, ""},                   // Memo1
      {false, "Static", {426, 109, 30, 13}, "-- 6:00"},
      {false, "Static", {424, 221, 36, 13}, "-- 12:00"},
      {false, "Static", {425, 336, 36, 13}, "-- 18:00"},
      {false, "PlanoraDayRectangle", {464, 0, 183, 460}, ""},
  };
  for (const auto& control : controls) {
    SCOPED_TRACE(std::string(control.className) + " " + (control.text ? control.text : "") + " at " +
                 ::testing::PrintToString(control.place));
    HWND found = ControlAt(control.inGroupBox ? group : window_, control.className, control.place);
    ASSERT_NE(found, nullptr);
    if (control.text != nullptr) {
      EXPECT_EQ(TextOf(found), control.text);
    }
  }

  // One of each design table's controls: 10 check boxes, 10 name boxes, 24
  // pickers (with the clock), 13 combo boxes, 10 bars.
  int pickers = 0, combos = 0, edits = 0;
  for (HWND child : Controls(window_)) {
    const std::string name = ClassOf(child);
    pickers += name == "SysDateTimePick32";
    combos += name == "ComboBox";
    edits += name == "Edit";
  }
  EXPECT_EQ(pickers, 10 * 2 + 4 + 1);
  EXPECT_EQ(combos, 10 + 3);
  EXPECT_EQ(edits, 10);
  // The clock display shows the time and takes no input.
  HWND clock = ControlAt(window_, "SysDateTimePick32", {14, 20, 89, 21});
  ASSERT_NE(clock, nullptr);
  EXPECT_FALSE(IsWindowEnabled(clock));
}

TEST_F(PlanoraWindow, EditsByMessageAreSavedBySalvaAndReloadedByRicarica) {
  ASSERT_NO_FATAL_FAILURE(StartWith(Loadable()));
  const TimeFormat format = ReadLocaleTimeFormat();

  ASSERT_NE(NameBox(1), nullptr);
  Send(NameBox(1), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("telegiornale \xe8 qui"));
  ASSERT_NO_FATAL_FAILURE(SetPickerTime(StartPicker(1), 20, 30, 15));
  HWND check = ControlAt(window_, "Button", {14, 73, 17, 17});  // CheckBox1
  ASSERT_NE(check, nullptr);
  Send(check, BM_CLICK);
  EXPECT_EQ(Send(check, BM_GETCHECK), BST_CHECKED);

  Send(FindControl("Button", "Salva"), BM_CLICK);
  EXPECT_EQ(Stored("nomempg1"), "telegiornale \xe8 qui");
  EXPECT_EQ(Stored("tempstart1"), TimeText(format, TimeOfDay::FromHms(20, 30, 15)));
  EXPECT_EQ(Stored("attivazione1"), "-1");

  // Another program changes the store; "Ricarica" shows its values.
  WindowsRegistry registry;
  registry.WriteStoredText(kStoreKey, "nomempg2", "dal registro");
  registry.WriteStoredText(kStoreKey, "attivazione1", "0");
  Send(FindControl("Button", "Ricarica"), BM_CLICK);
  EXPECT_EQ(TextOf(NameBox(2)), "dal registro");
  EXPECT_EQ(Send(check, BM_GETCHECK), BST_UNCHECKED);
}

TEST_F(PlanoraWindow, ErrorBoxShowsTheMessageWhileTheTimerFiresOn) {
  const TimeFormat format = ReadLocaleTimeFormat();
  SystemClock clock;
  const DateTime now = clock.NowDateTime();
  const TimeOfDay base = Plus(now.time.WholeSecond(), 10);
  if (base.ms < 12'000 || base.ms > 86'380'000) GTEST_SKIP() << "too close to midnight";
  Schedule schedule = Loadable();
  schedule.Recording(2) = {true, "auto", base, Plus(base, 30), "La 7"};
  ASSERT_NO_FATAL_FAILURE(StartWith(schedule));

  // A stored stop time that is no time: "Ricarica" fails with an error box,
  // and the armed recording still starts while it is open.
  WindowsRegistry registry;
  registry.WriteStoredText(kStoreKey, "tempstop14", "25:99");
  PostMessageA(FindControl("Button", "Ricarica"), BM_CLICK, 0, 0);
  HWND box = WaitForErrorBox(10s);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(ErrorBoxText(box), "'25:99' is not a valid time.");

  std::vector<std::string> received;
  EXPECT_TRUE(WaitFor([&] { return !(received = ViewerParameters()).empty(); }, 30s));
  EXPECT_TRUE(IsWindow(box));
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0], "/Minimize /CH:\"La 7\" /StartRecord");

  PressOk(box);
  EXPECT_TRUE(WaitFor([&] { return !IsWindow(box); }, 10s));
  EXPECT_TRUE(Running());
}

// The ANSI controls hold the side files' bytes: Windows-1252 text shows as
// it is, untouched notes are saved byte for byte, edited ones as typed.
TEST_F(PlanoraWindow, NotesAndChannelListKeepTheirBytes) {
  const std::string notes = "caff\xe8 da \x80 3\r\nseconda riga";
  ASSERT_NO_FATAL_FAILURE(StartWith(Loadable(), notes, "Rai \xe8\r\nLa7\r\n"));
  HWND memo = ControlAt(GroupBox(), "Edit", {184, 336, 228, 137});
  ASSERT_NE(memo, nullptr);
  EXPECT_EQ(TextOf(memo), notes);
  HWND channels = ControlAt(window_, "ComboBox", {302, 99, 113, 21});  // Csceltacanale2
  ASSERT_NE(channels, nullptr);
  ASSERT_EQ(Send(channels, CB_GETCOUNT), 2);
  // The entry read as the box's text: Wine passes CB_GETLBTEXT between
  // processes in UTF-16.
  Send(channels, CB_SETCURSEL, 0);
  EXPECT_EQ(TextOf(channels), "Rai \xe8");

  Send(FindControl("Button", "Salva"), BM_CLICK);
  EXPECT_EQ(ReadWorkFile("memo.txt"), notes);

  Send(memo, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("nuove note \xe8\r\nriga due"));
  Send(memo, EM_SETMODIFY, TRUE);
  Send(FindControl("Button", "Salva"), BM_CLICK);
  EXPECT_EQ(ReadWorkFile("memo.txt"), "nuove note \xe8\r\nriga due");
}

// Tab walks the controls in the design's tab order, whatever their stacking:
// the group box's controls come in at the group box's place, the disabled
// clock display is passed over, and the walk comes round to its start.
TEST_F(PlanoraWindow, TabFollowsTheDesignTabOrder) {
  ASSERT_NO_FATAL_FAILURE(StartWith(Loadable()));
  const DWORD thread = GetWindowThreadProcessId(window_, nullptr);
  const auto focus = [&]() -> HWND {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(thread, &info) || info.hwndFocus == nullptr) return nullptr;
    // A combo box's focus is in its edit field.
    HWND parent = GetParent(info.hwndFocus);
    return ClassOf(parent) == "ComboBox" ? parent : info.hwndFocus;
  };
  ASSERT_TRUE(WaitFor([&] { return focus() == NameBox(1); }, 10s)) << "the first control has no focus";

  std::vector<HWND> walk{focus()};
  for (int step = 0; step < 100; ++step) {
    HWND from = walk.back();
    PostMessageA(from, WM_KEYDOWN, VK_TAB, 0);
    ASSERT_TRUE(WaitFor([&] { return focus() != from; }, 5s)) << "Tab did not move on at step " << step;
    walk.push_back(focus());
    if (walk.back() == walk.front()) break;
  }
  ASSERT_EQ(walk.back(), walk.front()) << "Tab never came round";
  // Every control that takes the focus, once: 14 check boxes, 10 name boxes,
  // 24 pickers, 13 combo boxes, 6 buttons, the notes and 10 bars.
  EXPECT_EQ(walk.size() - 1, 14u + 10u + 24u + 13u + 6u + 1u + 10u);

  const auto after = [&](HWND control) -> HWND {
    for (std::size_t i = 0; i + 1 < walk.size(); ++i) {
      if (walk[i] == control) return walk[i + 1];
    }
    return nullptr;
  };
  EXPECT_EQ(walk[1], StartPicker(1));
  EXPECT_EQ(ClassOf(walk[3]), "ComboBox");
  EXPECT_EQ(walk[4], ControlAt(window_, "Button", {14, 73, 17, 17}));  // CheckBox1, the clock passed over
  EXPECT_EQ(walk[5], NameBox(2));
  HWND memo = ControlAt(GroupBox(), "Edit", {184, 336, 228, 137});
  EXPECT_EQ(after(memo), FindControl("Button", "Edit lista canali"));
  EXPECT_EQ(after(FindControl("Button", "Esci")), NameBox(12));
}

// A mouse button released over the day rectangle redraws the timeline: the
// red marker then shows the time of the redraw. One released outside it does not.
TEST_F(PlanoraWindow, AnyButtonsReleaseOfAPressOnTheDayRectangleRedrawsTheTimeline) {
  ASSERT_NO_FATAL_FAILURE(StartWith(Loadable()));
  HWND day = ControlAt(window_, "PlanoraDayRectangle", {464, 0, 183, 460});
  ASSERT_NE(day, nullptr);
  HWND marker = nullptr;
  for (HWND child : Controls(window_)) {
    const Place place = PlaceOf(child);
    if (ClassOf(child) == "Static" && place.left == 422 && place.height == 13) marker = child;
  }
  ASSERT_NE(marker, nullptr);

  // The press lies in the rectangle; the release anywhere, the mouse being captured.
  const struct {
    const char* what;
    UINT down, up;
    WPARAM downState, upState;
    POINT release;
  } cases[] = {
      {"left, released outside", WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON, 0, {250, 20}},
      {"right, released inside", WM_RBUTTONDOWN, WM_RBUTTONUP, MK_RBUTTON, 0, {30, 300}},
      {"X button, released outside",
       WM_XBUTTONDOWN,
       WM_XBUTTONUP,
       MAKEWPARAM(MK_XBUTTON1, XBUTTON1),
       MAKEWPARAM(0, XBUTTON1),
       {-40, 500}},
  };
  const TimeFormat format = ReadLocaleTimeFormat();
  SystemClock clock;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string drawn = TextOf(marker);
    ASSERT_NE(drawn.find("---"), std::string::npos) << drawn;
    // Once the clock has moved on a second, a redraw shows another time.
    ASSERT_TRUE(WaitFor([&] { return drawn.find(TimeText(format, clock.Now())) == std::string::npos; }, 5s));
    Send(day, c.down, c.downState, MAKELPARAM(20, 20));
    Send(day, c.up, c.upState, MAKELPARAM(c.release.x, c.release.y));
    EXPECT_NE(TextOf(marker), drawn);
  }
}

// The current-time label lies over the day rectangle's edge and takes its
// own presses: a press on it is not one on the rectangle behind it.
TEST_F(PlanoraWindow, TheCurrentTimeLabelTakesItsOwnPresses) {
  ASSERT_NO_FATAL_FAILURE(StartWith(Loadable()));
  HWND marker = nullptr;
  for (HWND child : Controls(window_)) {
    const Place place = PlaceOf(child);
    if (ClassOf(child) == "Static" && place.left == 422 && place.height == 13) marker = child;
  }
  ASSERT_NE(marker, nullptr);
  RECT area{};
  GetWindowRect(marker, &area);
  const POINT middle{(area.left + area.right) / 2, (area.top + area.bottom) / 2};
  EXPECT_EQ(Send(marker, WM_NCHITTEST, 0, MAKELPARAM(middle.x, middle.y)), HTCLIENT);
}

// "Minimizza" and the close rule minimise the window as the active one
// (SW_SHOWMINIMIZED), even while another program's window was: the user who
// restores it finds it ready for the keyboard.
TEST_F(PlanoraWindow, MinimisedItIsTheActiveWindow) {
  OtherProgramWindow other;
  ASSERT_NE(other.window(), nullptr);
  ASSERT_NO_FATAL_FAILURE(StartWith(Loadable()));
  const struct {
    const char* what;
    std::function<void()> minimise;
  } cases[] = {
      {"Minimizza", [&] { Send(FindControl("Button", "Minimizza"), BM_CLICK); }},
      {"the close rule", [&] { Send(window_, WM_CLOSE); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ShowWindow(window_, SW_RESTORE);
    ASSERT_TRUE(WaitFor([&] { return IsIconic(window_) == FALSE; }, 5s));
    SetForegroundWindow(other.window());
    ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == other.window(); }, 5s));
    c.minimise();
    EXPECT_TRUE(WaitFor([&] { return IsIconic(window_) != FALSE; }, 5s));
    EXPECT_TRUE(WaitFor([&] { return GetForegroundWindow() == window_; }, 5s));
  }
  EXPECT_TRUE(Running());
}

// Start-up runs before the window is first seen: the first time it shows, its
// timeline is drawn from the stored schedule already, however long the
// channel list takes to load before it. Read without a message to planora,
// whose thread may be busy loading: where slot 2's bar stands.
TEST_F(PlanoraWindow, TheWindowIsFirstSeenLoaded) {
  std::string channels;
  for (int i = 1; i <= 20'000; ++i) channels += "Canale " + std::to_string(i) + "\r\n";
  Schedule schedule = Loadable();
  schedule.Recording(2) = {true, "auto", TimeOfDay::FromHms(6, 0, 0), TimeOfDay::FromHms(12, 0, 0), "RAI1"};
  Store(schedule, "");
  WriteWorkFile("canali.txt", channels);
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(window_) != FALSE; }, 30s));
  const TimelineLayout layout = ComputeTimelineLayout(schedule, TimeOfDay{}, ReadLocaleTimeFormat());
  const Place drawn{470, layout.bars[1].top, ui::kBarWidth, layout.bars[1].height};
  bool found = false;
  for (HWND child : Controls(window_)) found = found || (ClassOf(child) == "Button" && PlaceOf(child) == drawn);
  EXPECT_TRUE(found) << "no bar at " << drawn;
}

// With nothing stored, the first start is a new schedule: no box, one line of
// history that names the key, and a close stores it as the window shows it.
TEST_F(PlanoraWindow, AFirstStartIsANewScheduleThatACloseStores) {
  ASSERT_TRUE(SetEnvironmentVariableA("LOCALAPPDATA", (root_ + "\\appdata").c_str()));
  WriteWorkFile("canali.txt", "RAI1\r\nLa 7\r\n");
  Start();
  SetEnvironmentVariableA("LOCALAPPDATA", nullptr);
  const std::string said =
      "no schedule was stored at \"HKEY_CURRENT_USER\\\\Software\\\\orvelia\": planora starts with a new one";
  const auto history = [&] { return test::ReadBytesIfAny(root_ + "\\appdata\\planora\\history.log"); };
  ASSERT_TRUE(WaitFor([&] { return history().find(said) != std::string::npos; }, 20s)) << history();
  EXPECT_EQ(WaitForErrorBox(1s), nullptr);
  Send(window_, WM_CLOSE);
  EXPECT_TRUE(Running());
  EXPECT_EQ(Stored("nomempg1"), "auto");
  EXPECT_EQ(Stored("Csceltacanale1"), "SKYCinema 1");
  EXPECT_EQ(Stored("Edit1"), "click.aut");
  EXPECT_EQ(Stored("Edit3"), "rasdialdisco.bat");
  EXPECT_EQ(Stored("attivazione14"), "0");
}

// Started minimised, it starts up at once: the channel list is read while the
// window stays minimised. Its box (the store holds a value but not the
// times, so the load fails) waits until the window is first restored; until
// then a close request only minimises and saves nothing over what nobody
// has seen.
TEST_F(PlanoraWindow, StartedMinimisedItStartsUpAtOnceAndItsBoxWaitsForTheFirstRestore) {
  WindowsRegistry().WriteStoredText(kStoreKey, "nomempg3", "film");
  WriteWorkFile("canali.txt", "RAI1\r\nLa 7\r\n");
  Start(SW_SHOWMINNOACTIVE);
  EXPECT_TRUE(WaitFor([&] { return IsIconic(window_) != FALSE; }, 10s));
  HWND channel11 = ChannelBox(11);
  ASSERT_NE(channel11, nullptr);
  EXPECT_TRUE(WaitFor([&] { return Send(channel11, CB_GETCOUNT, 0, 0) == 2; }, 10s));
  EXPECT_EQ(WaitForErrorBox(2s), nullptr);

  // Sent, it has been handled when the checks below run.
  Send(window_, WM_CLOSE);
  EXPECT_TRUE(IsWindow(window_));
  EXPECT_TRUE(IsIconic(window_));
  EXPECT_TRUE(Running());
  EXPECT_FALSE(WorkFileExists("memo.txt"));
  EXPECT_EQ(Stored("nomempg1"), "(absent)");

  ShowWindow(window_, SW_RESTORE);
  HWND box = WaitForErrorBox(15s);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(ErrorBoxText(box), "'tempstart1' is not a valid time.");
  PressOk(box);
}

TEST_F(PlanoraWindow, SessionEndSavesSilentlyAndEndsTheProgram) {
  ASSERT_NO_FATAL_FAILURE(StartWith(Loadable()));
  Send(NameBox(4), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("prima di uscire"));
  EXPECT_EQ(Send(window_, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), TRUE);
  Send(window_, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
  EXPECT_EQ(WaitForExit(15s), 0);
  EXPECT_EQ(Stored("nomempg4"), "prima di uscire");
}

}  // namespace
}  // namespace planora::win32_test
