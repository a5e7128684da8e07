// Form1's WindowView: the window logic sets the controls through it, with
// their notifications marked as its own (never the user's edits).
#include "win32_scheduler_window.h"

#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "win32_controls.h"
#include "win32_launch_threads.h"
#include "win32_tick_timer.h"
#include "win32_time_picker.h"
#include "win32_tray_notice.h"
#include "win32_window_messages.h"

namespace planora::ui {

namespace {

// Marks the window logic's changes of the controls for as long as it lives.
class Updating {
 public:
  explicit Updating(bool& flag) : flag_(flag), was_(flag) { flag_ = true; }
  Updating(const Updating&) = delete;
  Updating& operator=(const Updating&) = delete;
  ~Updating() { flag_ = was_; }

 private:
  bool& flag_;
  bool was_;
};

}  // namespace

void Win32SchedulerWindow::SetClockDisplay(TimeOfDay now) {
  const Updating updating(updating_);
  SetPickerTime(clockDisplay_, now.WholeSecond());
}

void Win32SchedulerWindow::SetCheckBox(int slot, bool checked) {
  const Updating updating(updating_);
  SendMessageA(checkBoxes_.at(static_cast<std::size_t>(slot)), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void Win32SchedulerWindow::SetText(int slot, Field field, const std::string& text) {
  HWND box = (field == Field::Name ? nameBoxes_ : textBoxes_).at(static_cast<std::size_t>(slot));
  // Setting the same text again would move the cursor of a box being typed in.
  if (WindowText(box) == text) return;
  const Updating updating(updating_);
  if (field == Field::Name) {
    SetWindowTextA(box, text.c_str());
  } else {
    SetComboText(box, text);
  }
}

void Win32SchedulerWindow::SetTime(int slot, Field field, TimeOfDay time) {
  HWND picker = (field == Field::Stop ? stopPickers_ : startPickers_).at(static_cast<std::size_t>(slot));
  if (PickerTime(picker) == time) return;
  const Updating updating(updating_);
  SetPickerTime(picker, time);
}

void Win32SchedulerWindow::SetChannelList(int slot, const std::vector<std::string>& entries) {
  const Updating updating(updating_);
  SetComboList(textBoxes_.at(static_cast<std::size_t>(slot)), entries);
}

std::string Win32SchedulerWindow::Notes() { return WindowText(memo_); }

void Win32SchedulerWindow::SetNotes(const std::string& notes) {
  const Updating updating(updating_);
  SetWindowTextA(memo_, notes.c_str());
  SendMessageA(memo_, EM_SETMODIFY, FALSE, 0);
}

bool Win32SchedulerWindow::NotesModified() { return SendMessageA(memo_, EM_GETMODIFY, 0, 0) != 0; }

void Win32SchedulerWindow::PlaceMarker(HWND label, int left, int top, const std::string& caption) {
  SetWindowTextA(label, caption.c_str());
  // The marker is as wide as its text.
  const Box box = scale_.Of({left, top, 0, kLabelHeight});
  SetWindowPos(label, nullptr, box.left, box.top, TextWidth(label, caption), box.height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32SchedulerWindow::ApplyTimeline(const TimelineLayout& layout) {
  timeline_ = layout;
  timelineDrawn_ = true;
  for (const TimelineBar& bar : layout.bars) {
    HWND button = bars_.at(static_cast<std::size_t>(bar.slot));
    SetWindowTextA(button, bar.caption.c_str());
    const Box box = scale_.Of({barLefts_.at(static_cast<std::size_t>(bar.slot)), bar.top, kBarWidth, bar.height});
    SetWindowPos(button, nullptr, box.left, box.top, box.width, box.height, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  for (const TimelineMarker& marker : layout.markers) {
    const auto slot = static_cast<std::size_t>(marker.slot);
    PlaceMarker(markers_.at(slot), markerLefts_.at(slot), marker.top, marker.caption);
  }
  PlaceMarker(nowMarker_, kNowMarker.box.left, layout.now.top, layout.now.caption);
}

// Minimised, the window stays the active one.
void Win32SchedulerWindow::Minimize() { ShowWindow(window_, SW_SHOWMINIMIZED); }

// The close request comes back as WM_CLOSE once the running handler has ended.
void Win32SchedulerWindow::RequestClose() { PostMessageA(window_, WM_CLOSE, 0, 0); }

// The task-bar entry flashes until the window comes to the front.
void Win32SchedulerWindow::AskForAttention() {
  FLASHWINFO flash{sizeof flash, window_, FLASHW_TRAY | FLASHW_TIMERNOFG, 0, 0};
  FlashWindowEx(&flash);
}

void Win32SchedulerWindow::ShowError(const std::string& text) {
  // The box opens once the handler that raised the error has ended.
  if (boxes_.Add(text)) PostMessageA(window_, kShowErrors, 0, 0);
}

// The timer and every other message run on while a box waits for the user
// (its modal loop dispatches them); an error raised meanwhile gets its box
// after this one.
void Win32SchedulerWindow::ShowPendingErrors() {
  const std::string title(kApplicationTitle);
  boxes_.OpenInTurn([&title](const std::string& text) {
    // No owner: the box shows even while the window is minimised; the
    // window waits for it as a modal box's owner would.
    MessageBoxA(nullptr, text.c_str(), title.c_str(), MB_ICONERROR | MB_OK | MB_TASKMODAL);
  });
}

}  // namespace planora::ui
