#pragma once
// The design values of the scheduler window Form1: where each control stands,
// its size, caption and place in the tab order. The window builds its
// controls from these tables by loops; control names come from the slot
// table (schedule.h) wherever a control belongs to a slot.
//
// Positions are left and top within the control's parent, in pixels at 96
// dots per inch; tab orders count among the controls of one parent.

#include <array>
#include <string_view>
#include <vector>

#include "scheduler_window.h"

namespace planora::ui {

struct Box {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

enum class Parent { Window, GroupBox };

inline constexpr std::string_view kApplicationTitle = "VIDMORA SCHEDULER";
inline constexpr std::string_view kWindowCaption = "Vidmora Scheduler Giornaliero Esterno  - versione TEST 1.0";
// The window's outer edge, frame and caption bar included.
inline constexpr Box kWindowFrame{249, 137, 767, 542};
// What the frame takes of the outer size: a sizeable border of 4 pixels on
// every side and a caption bar of 19, as the window was designed.
inline constexpr int kFrameExtraWidth = 8;
inline constexpr int kFrameExtraHeight = 27;
inline constexpr int kWindowFontPixels = 11;
inline constexpr std::array<std::string_view, 5> kWindowFontFamilies = {
    "MS Sans Serif", "Microsoft Sans Serif", "Liberation Sans", "Arial", "DejaVu Sans Condensed"};
// The listed controls with the smaller font: Memo1, lc, a10 and the bars.
inline constexpr int kSmallFontPixels = 8;

struct CheckBoxDesign {
  Box box;
  Parent parent;
  std::string_view caption;
  int tab;
};

// --- Recording rows (slots 1-6, 11-14) -------------------------------------
inline constexpr Box kNameBox{38, 0, 97, 21};       // top per row
inline constexpr Box kStartPicker{142, 0, 73, 25};  // top per row
inline constexpr Box kStopPicker{222, 0, 73, 25};   // top per row
inline constexpr Box kChannelBox{302, 0, 113, 21};  // top per row
inline constexpr std::string_view kInitialName = "auto";

struct RecordingRowDesign {
  int slot;
  CheckBoxDesign checkBox;
  int nameTop, nameTab;
  int startTop, startTab;
  int stopTop, stopTab;
  int channelTop, channelTab;
};
extern const std::array<RecordingRowDesign, 10> kRecordingRows;

// --- Action rows (slots 7-10) -----------------------------------------------
inline constexpr int kActionPickerWidth = 73;
inline constexpr int kActionPickerHeight = 25;

struct ActionRowDesign {
  int slot;
  CheckBoxDesign checkBox;
  Box fileBox;  // width 0: the slot has no run-file box (the shut-down slot)
  int fileTab;
  int timeLeft, timeTop, timeTab;
};
extern const std::array<ActionRowDesign, 4> kActionRows;

// --- Other controls -------------------------------------------------------
struct ControlDesign {
  std::string_view name;
  Box box;
  Parent parent;
  std::string_view caption;
  int tab;
};
inline constexpr ControlDesign kGroupBox{"GroupBox2", {3, 8, 417, 481}, Parent::Window, "SCHEDULA", 44};
inline constexpr ControlDesign kClockDisplay{"DateTimePicker1", {14, 20, 89, 21}, Parent::Window, "", 4};
inline constexpr ControlDesign kMemo{"Memo1", {184, 336, 228, 137}, Parent::GroupBox, "Memo1", 4};

struct ButtonDesign {
  ControlDesign control;
  void (SchedulerWindow::*click)();
};
extern const std::array<ButtonDesign, 6> kButtons;

// --- Day timeline -----------------------------------------------------------
inline constexpr Box kDayRectangle{464, 0, 183, 460};
inline constexpr std::string_view kDayRectangleName = "Shape21";
inline constexpr int kBarWidth = 176;
inline constexpr int kBarHeight = 20;
inline constexpr std::string_view kBarCaption = "f1";
inline constexpr int kLabelHeight = 13;

// One bar per recording slot, created in this order (the later in front).
struct BarDesign {
  int slot;
  int left;
  int top;
  int tab;
};
extern const std::array<BarDesign, 10> kBars;

struct LabelDesign {
  std::string_view name;
  Box box;
  std::string_view caption;
  bool smallFont;
};
// Action markers a7..a10, by slot 7..10.
extern const std::array<LabelDesign, 4> kActionMarkers;
extern const std::array<LabelDesign, 3> kHourMarks;
inline constexpr LabelDesign kNowMarker{"lc", {422, 141, 15, 13}, "-----", true};

// The list that a channel box or run-file box holds as designed, before
// start-up gives the channel boxes canali.txt's.
std::vector<std::string_view> DesignList(int slot);

}  // namespace planora::ui
