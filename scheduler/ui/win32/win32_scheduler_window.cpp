// Form1 on Windows, made: its controls built from the design tables and placed
// at the screen's density, again when the density changes. The window
// procedure is in win32_window_procedure.cpp, the WindowView in
// win32_window_view.cpp.
#include "win32_scheduler_window.h"

#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <utility>

#include "resource_ids.h"
#include "win32_controls.h"
#include "win32_dpi.h"
#include "win32_launch_threads.h"
#include "win32_tick_timer.h"
#include "win32_time_picker.h"
#include "win32_window_messages.h"

namespace planora::ui {

namespace {

constexpr const char* kDayRectangleClass = "PlanoraDayRectangle";
// A caption bar without buttons and a sizeable frame.
constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_THICKFRAME | WS_CLIPCHILDREN;
// How far the list of a channel or run-file box drops.
constexpr int kDropDownHeight = 200;

Box AtTop(Box box, int top) {
  box.top = top;
  return box;
}

WindowServices WithFileBytes(WindowServices services) {
  services.viewTexts = ViewTexts::FileBytes;
  return services;
}

// planora's icon from the program's resources at the size `widthMetric`
// names; Windows' application icon where the program carries none.
HICON ProgramIcon(HINSTANCE instance, int widthMetric, int heightMetric) {
  auto icon = static_cast<HICON>(LoadImageA(instance, MAKEINTRESOURCEA(PLANORA_ICON_ID), IMAGE_ICON,
                                            GetSystemMetrics(widthMetric), GetSystemMetrics(heightMetric),
                                            LR_DEFAULTCOLOR | LR_SHARED));
  return icon != nullptr ? icon : LoadIcon(nullptr, IDI_APPLICATION);
}

void RegisterClasses(HINSTANCE instance, WNDPROC windowProc, WNDPROC dayRectangleProc) {
  INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_DATE_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);

  WNDCLASSEXA windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = windowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
  windowClass.hIcon = ProgramIcon(instance, SM_CXICON, SM_CYICON);
  windowClass.hIconSm = ProgramIcon(instance, SM_CXSMICON, SM_CYSMICON);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = Win32SchedulerWindow::kClassName;
  if (RegisterClassExA(&windowClass) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    throw std::runtime_error("Cannot register the window class");
  }

  WNDCLASSEXA dayClass{};
  dayClass.cbSize = sizeof dayClass;
  dayClass.lpfnWndProc = dayRectangleProc;
  dayClass.hInstance = instance;
  dayClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
  dayClass.lpszClassName = kDayRectangleClass;
  if (RegisterClassExA(&dayClass) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    throw std::runtime_error("Cannot register the window class");
  }
}

}  // namespace

Win32SchedulerWindow::Win32SchedulerWindow(HINSTANCE instance, WindowServices services,
                                           std::function<TimeFormat()> readFormat)
    : readFormat_(std::move(readFormat)), logic_(*this, WithLaunchThreads(WithFileBytes(services))) {
  RegisterClasses(instance, &Win32SchedulerWindow::WindowProc, &Win32SchedulerWindow::DayRectangleProc);
  scale_ = DesignScale(DpiOf(nullptr));
  MakeFonts();

  // Placed where designed, with the inside as large as designed, at the
  // screen's density.
  const std::string caption(kWindowCaption);
  const SIZE outer = OuterSize();
  CreateWindowExA(0, kClassName, caption.c_str(), kWindowStyle, scale_.Edge(kWindowFrame.left),
                  scale_.Edge(kWindowFrame.top), outer.cx, outer.cy, nullptr, nullptr, instance, this);
  if (window_ == nullptr) throw std::runtime_error("Cannot create the window");
  // The window's own screen may have another density than the system's;
  // and a window made larger than the screen was cut to it.
  if (const int dpi = DpiOf(window_); dpi != scale_.dpi()) {
    scale_ = DesignScale(dpi);
    MakeFonts();
  }
  const SIZE size = OuterSize();
  SetWindowPos(window_, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  SendMessageA(window_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);

  // Creation order is stacking order: the rectangle and the labels lie behind
  // everything, the group box behind the rows, later bars in front of earlier.
  BuildTimelineBackground();
  groupBox_ =
      Make("Button", kGroupBox.caption, BS_GROUPBOX | WS_CLIPCHILDREN, Parent::Window, kGroupBox.box, font_, {});
  // The group box holds controls: their notifications go on to the window.
  SetWindowSubclass(groupBox_, &Win32SchedulerWindow::ForwardingProc, 1, 0);
  tabs_.Add(groupBox_, kGroupBox.tab);

  clockDisplay_ = Remember(MakeTimePicker(window_, scale_.Of(kClockDisplay.box), nextId_++, font_, logic_.format()),
                           kClockDisplay.box, Parent::Window, font_);
  EnableWindow(clockDisplay_, FALSE);
  tabs_.Add(clockDisplay_, kClockDisplay.tab);

  for (const RecordingRowDesign& row : kRecordingRows) BuildRecordingRow(row);
  for (const ActionRowDesign& row : kActionRows) BuildActionRow(row);
  BuildButtonsAndNotes();
  BuildBars();
  tabs_.Apply(window_);

  // The current-time label takes its own presses: none reach the day rectangle through it.
  SetWindowLongPtrA(nowMarker_, GWL_STYLE, GetWindowLongPtrA(nowMarker_, GWL_STYLE) | SS_NOTIFY);
  // Launches leave the window's thread: the timer never waits for the shell.
  launches_ = std::make_unique<Win32LaunchThreads>(window_, kLaunchesDone, services.launch);
  // Timer1 runs from here on; before start-up every slot is disarmed.
  ticker_ = std::make_unique<Win32TickTimer>(window_, kTickDue, services.clock,
                                             [this](const TickPlan& plan) { logic_.ServeTick(plan); });
  tray_ = std::make_unique<Win32TrayNotice>(window_, ProgramIcon(instance, SM_CXSMICON, SM_CYSMICON), services.clock,
                                            services.history);
  // Not shown yet: the clock display waits for the window to be seen.
  logic_.ClockDisplayShown(false);
}

Win32SchedulerWindow::~Win32SchedulerWindow() {
  ticker_.reset();
  launches_.reset();
  if (window_ != nullptr && IsWindow(window_)) DestroyWindow(window_);
  DeleteObject(font_);
  DeleteObject(smallFont_);
}

WindowServices Win32SchedulerWindow::WithLaunchThreads(WindowServices services) {
  services.startLaunch = [this](long long id, LaunchQueue queue, const std::string& file,
                                const std::string& parameters) {
    if (!launches_) throw std::runtime_error("Cannot launch " + file + " before the window exists");
    launches_->Start(id, queue, file, parameters);
  };
  // The notices come after start-up, when the window and its icon exist.
  services.notify = [this](const std::string& summary, const std::string& body) {
    if (tray_) tray_->Show(summary, body);
  };
  return services;
}

// --- Building from the design tables --------------------------------------

HWND Win32SchedulerWindow::ParentOf(Parent parent) const { return parent == Parent::GroupBox ? groupBox_ : window_; }

HWND Win32SchedulerWindow::Make(const char* className, std::string_view text, DWORD style, Parent parent, Box box,
                                HFONT font, Binding binding, int listHeight) {
  const DWORD exStyle = std::strcmp(className, "Edit") == 0 ? WS_EX_CLIENTEDGE : 0;
  const Designed designed{nullptr, box, parent, font == smallFont_, listHeight};
  HWND control = MakeControl(className, text, style, ParentOf(parent), Scaled(designed), nextId_++, font, exStyle);
  if (binding.role != Role::Other) bindings_[control] = binding;
  return Remember(control, box, parent, font, listHeight);
}

Box Win32SchedulerWindow::Scaled(const Designed& designed) const {
  // A control of the group box has its place within the group box's inside.
  const Box origin = designed.parent == Parent::GroupBox ? kGroupBox.box : Box{};
  Box box = scale_.Of(designed.box, origin.left, origin.top);
  box.height += scale_.Span(origin.top + designed.box.top + designed.box.height, designed.listHeight);
  return box;
}

HWND Win32SchedulerWindow::Remember(HWND control, Box box, Parent parent, HFONT font, int listHeight) {
  designed_.push_back({control, box, parent, font == smallFont_, listHeight});
  return control;
}

void Win32SchedulerWindow::Place(const Designed& designed) const {
  // The font first: a combo box fits its height to a new font.
  SendMessageA(designed.control, WM_SETFONT, reinterpret_cast<WPARAM>(designed.smallFont ? smallFont_ : font_), FALSE);
  Box box = Scaled(designed);
  if (designed.fitsText && !scale_.IsDesign()) {
    box.width = std::max(box.width, TextWidth(designed.control, WindowText(designed.control)));
  }
  if (designed.listHeight > 0) {
    // The closed box is as high as designed: its field, borders included.
    const int closed = Scaled({designed.control, designed.box, designed.parent, designed.smallFont, 0}).height;
    SendMessageA(designed.control, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), closed - 6);
  }
  SetWindowPos(designed.control, nullptr, box.left, box.top, box.width, box.height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32SchedulerWindow::MakeFonts() {
  HFONT font = MakeDesignFont(kWindowFontPixels, scale_);
  HFONT smallFont = MakeDesignFont(kSmallFontPixels, scale_);
  if (font == nullptr || smallFont == nullptr) {
    if (font != nullptr) DeleteObject(font);
    if (smallFont != nullptr) DeleteObject(smallFont);
    throw std::runtime_error("Cannot make the window's font");
  }
  std::swap(font_, font);
  std::swap(smallFont_, smallFont);
  if (font != nullptr) DeleteObject(font);
  if (smallFont != nullptr) DeleteObject(smallFont);
}

SIZE Win32SchedulerWindow::OuterSize() const {
  const int width = scale_.Edge(kWindowFrame.width - kFrameExtraWidth);
  const int height = scale_.Edge(kWindowFrame.height - kFrameExtraHeight);
  return ui::OuterSize(width, height, kWindowStyle, 0, scale_.dpi());
}

void Win32SchedulerWindow::ScaleTo(int dpi) {
  // The old fonts go once no control uses them.
  const DesignScale oldScale = std::exchange(scale_, DesignScale(dpi));
  HFONT oldFont = std::exchange(font_, nullptr);
  HFONT oldSmallFont = std::exchange(smallFont_, nullptr);
  try {
    MakeFonts();
  } catch (...) {
    scale_ = oldScale;
    font_ = oldFont;
    smallFont_ = oldSmallFont;
    throw;
  }
  SendMessageA(window_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  for (const Designed& designed : designed_) Place(designed);
  if (timelineDrawn_) ApplyTimeline(timeline_);
  DeleteObject(oldFont);
  DeleteObject(oldSmallFont);
  InvalidateRect(window_, nullptr, TRUE);
}

HWND Win32SchedulerWindow::MakeLabel(const LabelDesign& design) {
  // The text hangs from the label's top edge, so the row it marks is its
  // top; it is cut at the label's edge, never wrapped.
  return Make("Static", design.caption, SS_LEFTNOWORDWRAP | SS_NOPREFIX, Parent::Window, design.box,
              design.smallFont ? smallFont_ : font_, {});
}

void Win32SchedulerWindow::BuildTimelineBackground() {
  dayRectangle_ = Make(kDayRectangleClass, "", 0, Parent::Window, kDayRectangle, font_, {});
  for (const LabelDesign& mark : kHourMarks) {
    MakeLabel(mark);
    designed_.back().fitsText = true;
    Place(designed_.back());
  }
  nowMarker_ = MakeLabel(kNowMarker);  // red: WM_CTLCOLORSTATIC
  for (int slot : kActionSlots) {
    const LabelDesign& design = kActionMarkers[static_cast<std::size_t>(slot - kActionSlots.front())];
    markers_[slot] = MakeLabel(design);
    markerLefts_[slot] = design.box.left;
  }
}

void Win32SchedulerWindow::MakeCheckBox(int slot, const CheckBoxDesign& design) {
  HWND box = Make("Button", design.caption, BS_AUTOCHECKBOX | WS_TABSTOP, design.parent, design.box, font_,
                  {Role::CheckBox, slot, Field::Armed, nullptr});
  tabs_.Add(box, design.tab);
  checkBoxes_[slot] = box;
}

// A channel box (Field::Channel) or a run-file box (Field::File): a list to
// pick from, unsorted, whose text can be typed as well, of any length.
void Win32SchedulerWindow::MakeTextBox(int slot, Field field, Box box, int tab) {
  HWND combo = Make("ComboBox", "", CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP, Parent::Window, box,
                    font_, {Role::TextBox, slot, field, nullptr}, kDropDownHeight);
  Place(designed_.back());
  SendMessageA(combo, CB_LIMITTEXT, 0, 0);
  for (std::string_view entry : DesignList(slot)) {
    const std::string text(entry);
    SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
  }
  const std::string initial(Slot(slot).initialText);
  SetComboText(combo, initial);
  // The designed entry that the initial text names is the selected one,
  // slot 11's single empty entry too, until start-up gives the list anew.
  const std::vector<std::string_view> designed = DesignList(slot);
  for (std::size_t index = 0; index < designed.size(); ++index) {
    if (designed[index] == initial) {
      SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
      break;
    }
  }
  tabs_.Add(combo, tab);
  textBoxes_[slot] = combo;
}

HWND Win32SchedulerWindow::MakePicker(int slot, Field field, Box box, int tab) {
  HWND picker =
      Remember(MakeTimePicker(window_, scale_.Of(box), nextId_++, font_, logic_.format()), box, Parent::Window, font_);
  bindings_[picker] = {field == Field::Stop ? Role::StopPicker : Role::StartPicker, slot, field, nullptr};
  // A time set by a message from outside counts as the user's edit.
  SetWindowSubclass(picker, &Win32SchedulerWindow::PickerProc, 1, reinterpret_cast<DWORD_PTR>(this));
  tabs_.Add(picker, tab);
  return picker;
}

void Win32SchedulerWindow::BuildRecordingRow(const RecordingRowDesign& row) {
  const int slot = row.slot;
  MakeCheckBox(slot, row.checkBox);

  HWND name = Make("Edit", kInitialName, ES_AUTOHSCROLL | WS_TABSTOP, Parent::Window, AtTop(kNameBox, row.nameTop),
                   font_, {Role::NameBox, slot, Field::Name, nullptr});
  SendMessageA(name, EM_SETLIMITTEXT, 0, 0);
  tabs_.Add(name, row.nameTab);
  nameBoxes_[slot] = name;

  startPickers_[slot] = MakePicker(slot, Field::Start, AtTop(kStartPicker, row.startTop), row.startTab);
  stopPickers_[slot] = MakePicker(slot, Field::Stop, AtTop(kStopPicker, row.stopTop), row.stopTab);
  MakeTextBox(slot, Field::Channel, AtTop(kChannelBox, row.channelTop), row.channelTab);
}

void Win32SchedulerWindow::BuildActionRow(const ActionRowDesign& row) {
  const int slot = row.slot;
  MakeCheckBox(slot, row.checkBox);
  if (row.fileBox.width > 0) MakeTextBox(slot, Field::File, row.fileBox, row.fileTab);
  const Box time{row.timeLeft, row.timeTop, kActionPickerWidth, kActionPickerHeight};
  startPickers_[slot] = MakePicker(slot, Field::Start, time, row.timeTab);
}

void Win32SchedulerWindow::BuildButtonsAndNotes() {
  for (const ButtonDesign& design : kButtons) {
    const ControlDesign& control = design.control;
    HWND button = Make("Button", control.caption, BS_PUSHBUTTON | WS_TABSTOP, control.parent, control.box, font_,
                       {Role::Button, 0, Field::Name, design.click});
    tabs_.Add(button, control.tab);
  }

  // Word wrap (no horizontal scrolling) and a vertical scroll bar; Tab moves on.
  memo_ = Make("Edit", kMemo.caption, ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL | WS_TABSTOP,
               kMemo.parent, kMemo.box, smallFont_, {});
  SendMessageA(memo_, EM_SETLIMITTEXT, 0, 0);
  tabs_.Add(memo_, kMemo.tab);
}

// The bars are buttons with no action of their own.
void Win32SchedulerWindow::BuildBars() {
  for (const BarDesign& design : kBars) {
    HWND bar = Make("Button", kBarCaption, BS_PUSHBUTTON | WS_TABSTOP, Parent::Window,
                    {design.left, design.top, kBarWidth, kBarHeight}, smallFont_,
                    {Role::Bar, design.slot, Field::Name, nullptr});
    tabs_.Add(bar, design.tab);
    bars_[design.slot] = bar;
    barLefts_[design.slot] = design.left;
  }
}

}  // namespace planora::ui
