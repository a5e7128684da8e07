#pragma once
// Form1 on Windows: the scheduler's one window in plain Win32 controls,
// built from the design tables (form_layout_table.h) as the Qt front end is,
// every control's events handed to SchedulerWindow, and the WindowView
// through which SchedulerWindow sets the controls. Changes that come from
// SchedulerWindow are made while `updating_` is set, so that the
// notifications they cause are never reported back as the user's edits.
//
// Texts pass through the ANSI controls unchanged: the window logic is given
// ViewTexts::FileBytes, so the notes and the channel list reach the controls
// as the files hold them, as every stored text does.

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "design_scale.h"
#include "error_box_queue.h"
#include "form_layout_table.h"
#include "schedule.h"
#include "scheduler_window.h"
#include "win32_tab_chain.h"
#include "win32_tray_notice.h"
#include "window_view.h"

namespace planora::ui {

class Win32LaunchThreads;
class Win32TickTimer;

class Win32SchedulerWindow final : public WindowView {
 public:
  // The window's class name, by which other programs find it.
  static constexpr const char* kClassName = "PlanoraSchedulerWindow";

  // Makes the window and its controls, hidden; the timer runs from here on.
  // `readFormat` reads the user's time format again when the locale
  // settings change.
  Win32SchedulerWindow(HINSTANCE instance, WindowServices services, std::function<TimeFormat()> readFormat);
  ~Win32SchedulerWindow() override;
  Win32SchedulerWindow(const Win32SchedulerWindow&) = delete;
  Win32SchedulerWindow& operator=(const Win32SchedulerWindow&) = delete;

  HWND hwnd() const { return window_; }
  SchedulerWindow& logic() { return logic_; }

  // Shows the window as `showCommand` says (WinMain's nCmdShow) and runs its
  // messages until it is gone; the program's exit code.
  int Run(int showCommand);

  // The command line's requests, answered between the window's messages:
  // `answerWaiting` runs on the window's thread after each CommandsWaiting(),
  // and `stopListening` once, before the save at the session's end or when
  // the window goes, whichever comes first.
  void ServeCommands(std::function<void()> answerWaiting, std::function<void()> stopListening);
  // From any thread: a request waits.
  void CommandsWaiting() const;

  // WindowView.
  void SetClockDisplay(TimeOfDay now) override;
  void SetCheckBox(int slot, bool checked) override;
  void SetText(int slot, Field field, const std::string& text) override;
  void SetTime(int slot, Field field, TimeOfDay time) override;
  void SetChannelList(int slot, const std::vector<std::string>& entries) override;
  std::string Notes() override;
  void SetNotes(const std::string& notes) override;
  bool NotesModified() override;
  void ApplyTimeline(const TimelineLayout& layout) override;
  void Minimize() override;
  void RequestClose() override;
  void ShowError(const std::string& text) override;
  void AskForAttention() override;

 private:
  template <typename T>
  using BySlot = std::array<T, kSlotCount + 1>;  // index 0 unused

  // What a control stands for, for its notifications.
  enum class Role { CheckBox, NameBox, StartPicker, StopPicker, TextBox, Button, Bar, Other };
  struct Binding {
    Role role = Role::Other;
    int slot = 0;
    Field field = Field::Name;
    void (SchedulerWindow::*click)() = nullptr;
  };

  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK ForwardingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                         DWORD_PTR data);
  static LRESULT CALLBACK PickerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                     DWORD_PTR data);
  static LRESULT CALLBACK DayRectangleProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  // `services` with the launches handed to launches_ and the notices to tray_.
  WindowServices WithLaunchThreads(WindowServices services);

  // A control as designed, kept to be placed again at another density: its
  // design box (a combo box's closed box, its list `listHeight` below it).
  struct Designed {
    HWND control;
    Box box;
    Parent parent;
    bool smallFont;
    int listHeight;
    // A label of fixed text that grows to its text where the scaled font
    // draws it wider than the scaled design box (the design's labels size
    // themselves to their text; at 96 dpi the design box holds it).
    bool fitsText = false;
  };

  HWND ParentOf(Parent parent) const;
  HWND Make(const char* className, std::string_view text, DWORD style, Parent parent, Box box, HFONT font,
            Binding binding, int listHeight = 0);
  // Where a designed control stands at the window's density, within its parent.
  Box Scaled(const Designed& designed) const;
  HWND Remember(HWND control, Box box, Parent parent, HFONT font, int listHeight = 0);
  void Place(const Designed& designed) const;
  // The window, its fonts and every control at `dpi`; the window's outer
  // size is left to the caller.
  void ScaleTo(int dpi);
  void MakeFonts();
  // The window's outer size at the current density.
  SIZE OuterSize() const;
  void BuildTimelineBackground();
  void BuildRecordingRow(const RecordingRowDesign& row);
  void BuildActionRow(const ActionRowDesign& row);
  void BuildButtonsAndNotes();
  void BuildBars();
  void MakeCheckBox(int slot, const CheckBoxDesign& design);
  void MakeTextBox(int slot, Field field, Box box, int tab);
  HWND MakePicker(int slot, Field field, Box box, int tab);
  HWND MakeLabel(const LabelDesign& design);

  void OnCommand(HWND control, int code);
  void OnNotify(const NMHDR& header);
  LRESULT OnStaticColor(WPARAM wParam, LPARAM lParam);
  LRESULT OnWindowPosChanged(WPARAM wParam, LPARAM lParam);
  void OnActivate(WPARAM wParam);
  void OnGetMinMaxInfo(MINMAXINFO& limits) const;
  void OnDpiChanged(int dpi, const RECT& suggested);
  void OnDestroy();
  void OnPickerChanged(HWND picker, TimeOfDay time);
  void EndSession();
  void StopCommands();
  void ReadFormatAgain();
  // Shows the waiting error boxes one after another.
  void ShowPendingErrors();
  void PlaceMarker(HWND label, int left, int top, const std::string& caption);
  // Tab and Shift+Tab move along the design's tab order; true when `message` was one.
  bool HandleTab(const MSG& message);

  std::function<TimeFormat()> readFormat_;
  SchedulerWindow logic_;
  HWND window_ = nullptr;
  HFONT font_ = nullptr;
  HFONT smallFont_ = nullptr;
  DesignScale scale_{kDesignDpi};
  std::vector<Designed> designed_;
  // The timeline as last drawn, to draw again at another density.
  TimelineLayout timeline_{};
  bool timelineDrawn_ = false;
  std::unique_ptr<Win32TickTimer> ticker_;
  std::unique_ptr<Win32LaunchThreads> launches_;
  // The balloons of failed recordings, from planora's tray icon.
  std::unique_ptr<Win32TrayNotice> tray_;
  Win32TabChain tabs_;
  std::map<HWND, Binding> bindings_;
  int nextId_ = 100;

  HWND groupBox_ = nullptr;
  HWND clockDisplay_ = nullptr;
  HWND memo_ = nullptr;
  HWND dayRectangle_ = nullptr;
  HWND nowMarker_ = nullptr;
  BySlot<HWND> checkBoxes_{};
  BySlot<HWND> nameBoxes_{};
  BySlot<HWND> startPickers_{};
  BySlot<HWND> stopPickers_{};
  BySlot<HWND> textBoxes_{};  // channel boxes and run-file boxes
  BySlot<HWND> bars_{};
  BySlot<HWND> markers_{};
  BySlot<int> barLefts_{};
  BySlot<int> markerLefts_{};
  HWND lastFocus_ = nullptr;

  bool updating_ = false;  // the window logic is setting a control
  bool sessionEnded_ = false;
  std::function<void()> answerCommands_;
  std::function<void()> stopCommands_;
  BoxesInTurn boxes_;
};

}  // namespace planora::ui
