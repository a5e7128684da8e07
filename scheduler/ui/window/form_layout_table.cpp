#include "form_layout_table.h"

namespace planora::ui {

// clang-format off
// The check boxes of slots 11-14 sit in the group box: their positions are
// within it. CheckBox12 is 97 wide and reaches under nomempg12.
const std::array<RecordingRowDesign, 10> kRecordingRows = {{
  // slot check box                                         name      start     stop      channel
  {1,  {{14,  73, 17, 17}, Parent::Window,   "",  5},        72,  0,   72,  1,   72,  2,   72,  3},
  {2,  {{14, 100, 17, 17}, Parent::Window,   "", 26},        99,  6,   99,  7,   99,  8,   99,  9},
  {3,  {{14, 127, 17, 17}, Parent::Window,   "", 27},       126, 10,  126, 11,  126, 12,  126, 13},
  {4,  {{14, 154, 17, 17}, Parent::Window,   "", 28},       153, 14,  153, 15,  153, 16,  153, 17},
  {5,  {{14, 181, 17, 17}, Parent::Window,   "", 29},       180, 18,  179, 19,  179, 20,  180, 21},
  {6,  {{14, 208, 17, 17}, Parent::Window,   "", 30},       206, 22,  206, 23,  206, 24,  206, 25},
  {11, {{11, 224, 25, 17}, Parent::GroupBox, "s", 0},       235, 46,  234, 48,  233, 51,  235, 54},
  {12, {{10, 252, 97, 17}, Parent::GroupBox, "s", 1},       263, 45,  260, 49,  260, 52,  261, 55},
  {13, {{ 8, 279, 25, 22}, Parent::GroupBox, "s", 2},       291, 47,  288, 50,  288, 53,  289, 56},
  {14, {{ 8, 306, 25, 17}, Parent::GroupBox, "s", 3},       317, 57,  314, 58,  314, 59,  315, 60},
}};

const std::array<ActionRowDesign, 4> kActionRows = {{
  // slot check box                                                run-file box                time picker
  {7,  {{10, 374, 71, 17}, Parent::Window, "spegni alle", 37},  {},                 0,   90, 371, 33},
  {8,  {{ 9, 401, 16, 17}, Parent::Window, "",            35},  {29, 399, 79, 21}, 36,  110, 397, 34},
  {9,  {{10, 430, 23, 17}, Parent::Window, "s",           38},  {32, 427, 76, 21}, 40,  110, 425, 42},
  {10, {{10, 458, 23, 17}, Parent::Window, "s",           39},  {32, 454, 76, 21}, 41,  110, 452, 43},
}};

const std::array<ButtonDesign, 6> kButtons = {{
  {{"Button7", {109, 23, 75, 42},  Parent::Window,   "Minimizza",            72}, &SchedulerWindow::MinimizeClicked},
  {{"Button2", {187, 27, 54, 17},  Parent::Window,   "Ricarica",             32}, &SchedulerWindow::ReloadClicked},
  {{"Button1", {187, 48, 53, 17},  Parent::Window,   "Salva",                31}, &SchedulerWindow::SaveClicked},
  {{"Button5", {273, 19, 138, 25}, Parent::Window,   "AGGIORNA GRAFICO -->", 61}, &SchedulerWindow::RefreshClicked},
  {{"Button3", {239, 40, 50, 17},  Parent::GroupBox, "Esci",                  6}, &SchedulerWindow::ExitClicked},
  {{"Button6", {296, 46, 113, 17}, Parent::GroupBox, "Edit lista canali",     5}, &SchedulerWindow::EditChannelsClicked},
}};

const std::array<BarDesign, 10> kBars = {{
  {1, 467, 464, 62}, {2, 470, 464, 63}, {3, 471, 464, 64}, {4, 468, 464, 65}, {5, 468, 464, 66},
  {6, 468, 464, 67}, {11, 469, 464, 68}, {12, 468, 464, 69}, {13, 468, 464, 70}, {14, 469, 463, 71},
}};

const std::array<LabelDesign, 4> kActionMarkers = {{
  {"a7",  {650, 486, 12, 13}, "a7",  false},
  {"a8",  {648, 480, 12, 13}, "a8",  false},
  {"a9",  {654, 480, 12, 13}, "a9",  false},
  {"a10", {652, 488, 18, 13}, "a10", true},
}};

// Hour marks stand left of the day rectangle and never move.
const std::array<LabelDesign, 3> kHourMarks = {{
  {"Label4", {426, 109, 30, 13}, "-- 6:00",  false},
  {"Label2", {424, 221, 36, 13}, "-- 12:00", false},
  {"Label3", {425, 336, 36, 13}, "-- 18:00", false},
}};
// clang-format on

std::vector<std::string_view> DesignList(int slot) {
  if (IsActionSlot(slot)) return {kRunFileChoices.begin(), kRunFileChoices.end()};
  if (slot == 1) return {kBuiltInChannels.begin(), kBuiltInChannels.end()};
  if (slot == 11) return {""};
  return {};
}

}  // namespace planora::ui
