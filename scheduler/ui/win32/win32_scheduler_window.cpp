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

namespace planora::ui {

namespace {

constexpr const char* kDayRectangleClass = "PlanoraDayRectangle";
// The window's own messages: show the waiting error boxes, and a mouse
// button released over the day rectangle.
constexpr UINT kShowErrors = WM_APP + 1;
constexpr UINT kDayReleased = WM_APP + 3;
// Launches have returned on their threads (Win32LaunchThreads).
constexpr UINT kLaunchesDone = WM_APP + 4;
// A request of the command line waits (ServeCommands).
constexpr UINT kCommandsWaiting = WM_APP + 5;
// Timer1 came due while the thread was away from the message loop's wait (a
// modal loop runs): Win32TickTimer posts it.
constexpr UINT kTickDue = WM_APP + 16;
// A caption bar without buttons and a sizeable frame.
constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_THICKFRAME | WS_CLIPCHILDREN;
// How far the list of a channel or run-file box drops.
constexpr int kDropDownHeight = 200;

// Whether the first showing of the window, by `showCommand` (or the
// starter's own choice behind SW_SHOWDEFAULT), leaves it minimised.
bool StartsMinimised(int showCommand) {
  if (showCommand == SW_SHOWDEFAULT) {
    STARTUPINFOA info{};
    info.cb = sizeof info;
    GetStartupInfoA(&info);
    if ((info.dwFlags & STARTF_USESHOWWINDOW) != 0) showCommand = info.wShowWindow;
  }
  return showCommand == SW_MINIMIZE || showCommand == SW_SHOWMINIMIZED || showCommand == SW_SHOWMINNOACTIVE ||
         showCommand == SW_FORCEMINIMIZE;
}

Box AtTop(Box box, int top) {
  box.top = top;
  return box;
}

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

// --- Messages ----------------------------------------------------------------

LRESULT CALLBACK Win32SchedulerWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<Win32SchedulerWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (message == WM_NCCREATE) {
    self = static_cast<Win32SchedulerWindow*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    self->window_ = window;
  }
  if (self == nullptr) return DefWindowProcA(window, message, wParam, lParam);
  // Every handler ends in the logic's boundary: an exception that crossed
  // into Windows through a window procedure would be undefined. The error's
  // box waits for the user's first look, as every box of a start minimised.
  LRESULT result = 0;
  self->logic_.Guarded([&] { result = self->Handle(message, wParam, lParam); });
  return result;
}

LRESULT CALLBACK Win32SchedulerWindow::ForwardingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                                      DWORD_PTR) {
  if (message == WM_COMMAND || message == WM_NOTIFY) return SendMessageA(GetParent(window), message, wParam, lParam);
  if (message == WM_ERASEBKGND) {
    // A group box draws its frame only: its inside is the window's face.
    RECT inside;
    GetClientRect(window, &inside);
    FillRect(reinterpret_cast<HDC>(wParam), &inside, GetSysColorBrush(COLOR_BTNFACE));
    return 1;
  }
  return DefSubclassProc(window, message, wParam, lParam);
}

LRESULT CALLBACK Win32SchedulerWindow::PickerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                                  DWORD_PTR data) {
  const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
  if (message == DTM_SETSYSTEMTIME && wParam == GDT_VALID && result != 0) {
    auto* self = reinterpret_cast<Win32SchedulerWindow*>(data);
    self->logic_.Guarded([&] { self->OnPickerChanged(window, PickerTime(window)); });
  }
  return result;
}

LRESULT CALLBACK Win32SchedulerWindow::DayRectangleProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      RECT area;
      GetClientRect(window, &area);
      FillRect(dc, &area, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
      // The outline lies on the outermost pixels.
      FrameRect(dc, &area, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
      EndPaint(window, &paint);
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_XBUTTONDOWN:
      // Taking the press keeps the release with this control, wherever the
      // pointer goes meanwhile.
      SetCapture(window);
      return message == WM_XBUTTONDOWN ? TRUE : 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
    case WM_XBUTTONUP:
      // Every button's release of a press taken here, wherever it is released.
      if (GetCapture() == window) ReleaseCapture();
      SendMessageA(GetParent(window), kDayReleased, 0, 0);
      return message == WM_XBUTTONUP ? TRUE : 0;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

LRESULT Win32SchedulerWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      if (lParam != 0) OnCommand(reinterpret_cast<HWND>(lParam), HIWORD(wParam));
      return 0;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (header->code == DTN_DATETIMECHANGE) {
        const auto* change = reinterpret_cast<const NMDATETIMECHANGE*>(lParam);
        if (change->dwFlags == GDT_VALID) OnPickerChanged(header->hwndFrom, FromSystemTime(change->st));
      }
      return 0;
    }
    case WM_CTLCOLORSTATIC:
      if (reinterpret_cast<HWND>(lParam) == nowMarker_) {
        HDC dc = reinterpret_cast<HDC>(wParam);
        SetTextColor(dc, RGB(255, 0, 0));
        SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
      }
      break;
    case kTickDue:
      if (ticker_) ticker_->FireIfDue();
      return 0;
    case WM_WINDOWPOSCHANGED: {
      const LRESULT result = DefWindowProcA(window_, message, wParam, lParam);
      // Shown, hidden, minimised and restored all come through here.
      const bool seen = IsWindowVisible(window_) && !IsIconic(window_);
      logic_.ClockDisplayShown(seen);
      if (seen) logic_.FirstSeen();
      return result;
    }
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE) {
        if (HWND focus = tabs_.ControlOf(GetFocus())) lastFocus_ = focus;
      } else if (HIWORD(wParam) == 0) {
        HWND focus = lastFocus_ != nullptr ? lastFocus_ : tabs_.Next(nullptr, false);
        if (focus != nullptr) SetFocus(focus);
      }
      return 0;
    case WM_CLOSE:
      if (sessionEnded_ || logic_.CloseRequested()) DestroyWindow(window_);
      return 0;
    case WM_QUERYENDSESSION:
      return TRUE;
    case WM_ENDSESSION:
      if (wParam != 0) {
        EndSession();
        DestroyWindow(window_);
      }
      return 0;
    case WM_GETMINMAXINFO: {
      // As large as designed, even on a screen too small for it at its density.
      auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
      const SIZE size = OuterSize();
      limits->ptMaxTrackSize.x = std::max(limits->ptMaxTrackSize.x, size.cx);
      limits->ptMaxTrackSize.y = std::max(limits->ptMaxTrackSize.y, size.cy);
      return 0;
    }
    case WM_DPICHANGED: {
      // Windows suggests where the window stands at its new density.
      ScaleTo(LOWORD(wParam));
      const RECT suggested = *reinterpret_cast<const RECT*>(lParam);
      SetWindowPos(window_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                   suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_SETTINGCHANGE:
      if (lParam != 0 && std::strcmp(reinterpret_cast<const char*>(lParam), "intl") == 0) ReadFormatAgain();
      break;
    case WM_DESTROY:
      // A tick may be running below this message (a modal loop dispatched
      // it): the timer stops here and is freed with the window object.
      if (ticker_) ticker_->Stop();
      StopCommands();
      // What still waits for the shell is given up, and the history says so.
      logic_.AbandonLaunches();
      if (launches_) launches_->Close();
      if (tray_) tray_->Remove();
      PostQuitMessage(0);
      return 0;
    case kShowErrors:
      ShowPendingErrors();
      return 0;
    case kCommandsWaiting:
      if (answerCommands_) answerCommands_();
      return 0;
    case kDayReleased:
      logic_.RefreshClicked();
      return 0;
    case kLaunchesDone:
      if (launches_) {
        for (const auto& [id, result] : launches_->TakeFinished()) logic_.LaunchFinished(id, result);
      }
      return 0;
    default:
      break;
  }
  return DefWindowProcA(window_, message, wParam, lParam);
}

void Win32SchedulerWindow::OnCommand(HWND control, int code) {
  if (updating_) return;
  const auto found = bindings_.find(control);
  if (found == bindings_.end()) return;
  const Binding& binding = found->second;
  switch (binding.role) {
    case Role::CheckBox:
      if (code == BN_CLICKED) {
        logic_.CheckBoxToggled(binding.slot, SendMessageA(control, BM_GETCHECK, 0, 0) == BST_CHECKED);
      }
      break;
    case Role::Button:
      if (code == BN_CLICKED) (logic_.*binding.click)();
      break;
    case Role::NameBox:
      if (code == EN_CHANGE) logic_.TextEdited(binding.slot, binding.field, WindowText(control));
      break;
    case Role::TextBox:
      if (code == CBN_EDITCHANGE) {
        logic_.TextEdited(binding.slot, binding.field, WindowText(control));
      } else if (code == CBN_SELCHANGE) {
        // The box's text follows the choice only after this notification.
        const auto index = static_cast<int>(SendMessageA(control, CB_GETCURSEL, 0, 0));
        if (index >= 0) logic_.TextEdited(binding.slot, binding.field, ComboEntry(control, index));
      }
      break;
    default:
      break;
  }
}

void Win32SchedulerWindow::OnPickerChanged(HWND picker, TimeOfDay time) {
  if (updating_) return;
  const auto found = bindings_.find(picker);
  if (found == bindings_.end()) return;
  const Binding& binding = found->second;
  if (binding.role == Role::StartPicker || binding.role == Role::StopPicker) {
    logic_.TimeEdited(binding.slot, binding.field, time);
  }
}

void Win32SchedulerWindow::EndSession() {
  if (sessionEnded_) return;
  sessionEnded_ = true;
  // No command changes the schedule behind the last save.
  StopCommands();
  logic_.SessionEnding();
}

void Win32SchedulerWindow::ServeCommands(std::function<void()> answerWaiting, std::function<void()> stopListening) {
  answerCommands_ = std::move(answerWaiting);
  stopCommands_ = std::move(stopListening);
}

void Win32SchedulerWindow::CommandsWaiting() const { PostMessageA(window_, kCommandsWaiting, 0, 0); }

void Win32SchedulerWindow::StopCommands() {
  answerCommands_ = nullptr;
  if (const std::function<void()> stop = std::exchange(stopCommands_, nullptr)) stop();
}

void Win32SchedulerWindow::ReadFormatAgain() {
  const TimeFormat format = readFormat_();
  logic_.SetFormat(format);
  SetPickerFormat(clockDisplay_, format);
  for (const auto& [control, binding] : bindings_) {
    if (binding.role == Role::StartPicker || binding.role == Role::StopPicker) SetPickerFormat(control, format);
  }
  logic_.RefreshClicked();
}

int Win32SchedulerWindow::Run(int showCommand) {
  // Start-up runs before the window is first seen, so that a first start
  // never shows a half-loaded window under its error box (its boxes open
  // once the window shows). Started minimised, it runs all the same, and its
  // boxes wait for the first restore.
  logic_.StartUp(StartsMinimised(showCommand) ? FirstShow::Minimised : FirstShow::Normal);
  ShowWindow(window_, showCommand);
  // One message at a time, the timer looked at before each: its tick comes
  // at its time, between two messages.
  MSG message;
  while (true) {
    // The tick's handler boundary, as any window message's.
    bool waited = true;
    bool failed = true;
    logic_.Guarded([&] {
      waited = ticker_->WaitForMessage();
      failed = false;
    });
    if (failed) continue;
    if (!waited) return 1;
    if (!PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) continue;
    if (message.message == WM_QUIT) return static_cast<int>(message.wParam);
    if (HandleTab(message)) continue;
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

bool Win32SchedulerWindow::HandleTab(const MSG& message) {
  if (message.message != WM_KEYDOWN || message.wParam != VK_TAB) return false;
  if (message.hwnd != window_ && !IsChild(window_, message.hwnd)) return false;
  if (GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0) return false;
  HWND next = tabs_.Next(message.hwnd, GetKeyState(VK_SHIFT) < 0);
  if (next == nullptr) return true;
  SetFocus(next);
  // A text box reached by Tab has its whole text selected, as in a dialog.
  char className[16] = {};
  GetClassNameA(next, className, sizeof className);
  if (std::strcmp(className, "Edit") == 0 && next != memo_) SendMessageA(next, EM_SETSEL, 0, -1);
  return true;
}

// --- WindowView ------------------------------------------------------------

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
