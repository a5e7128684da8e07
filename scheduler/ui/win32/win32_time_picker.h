#pragma once
// The window's time pickers on Windows: SysDateTimePick32 showing the time
// of day only, in the user's time format, changed field by field with the
// up and down arrows.

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <string>

#include "form_layout_table.h"
#include "time_format.h"
#include "time_of_day.h"

namespace planora::ui {

// The DTM_SETFORMAT format of the user's long time format, e.g.
// "HH':'mm':'ss", "H'.'mm'.'ss" or "h':'mm':'ss tt".
std::string PickerFormat(const TimeFormat& format);

// A picker holding 00:00:00 at `box` of `parent`.
HWND MakeTimePicker(HWND parent, Box box, int id, HFONT font, const TimeFormat& format);

// Shows the time in `format` from now on.
void SetPickerFormat(HWND picker, const TimeFormat& format);

void SetPickerTime(HWND picker, TimeOfDay time);
TimeOfDay PickerTime(HWND picker);
TimeOfDay FromSystemTime(const SYSTEMTIME& time);

}  // namespace planora::ui
