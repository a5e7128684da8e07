#include "win32_time_picker.h"

#include <commctrl.h>

#include "win32_controls.h"

namespace planora::ui {

namespace {

// Every separator stands quoted: a letter in it would otherwise read as a field.
std::string Literal(const std::string& text) {
  std::string literal = "'";
  for (const char c : text) {
    literal += c;
    if (c == '\'') literal += '\'';
  }
  return literal + "'";
}

}  // namespace

std::string PickerFormat(const TimeFormat& format) {
  std::string hour;
  if (format.twelveHour) {
    hour = format.hourLeadingZero ? "hh" : "h";
  } else {
    hour = format.hourLeadingZero ? "HH" : "H";
  }
  const std::string separator = Literal(format.timeSeparator);
  std::string text = hour + separator + "mm" + separator + "ss";
  // The picker writes the locale's own AM and PM texts, as the time texts do.
  if (format.twelveHour) text = format.markerBeforeTime ? "tt " + text : text + " tt";
  return text;
}

HWND MakeTimePicker(HWND parent, Box box, int id, HFONT font, const TimeFormat& format) {
  HWND picker = MakeControl(DATETIMEPICK_CLASSA, "", WS_TABSTOP | DTS_TIMEFORMAT | DTS_UPDOWN, parent, box, id, font);
  SetPickerFormat(picker, format);
  SetPickerTime(picker, TimeOfDay{});
  return picker;
}

void SetPickerFormat(HWND picker, const TimeFormat& format) {
  const std::string text = PickerFormat(format);
  SendMessageA(picker, DTM_SETFORMATA, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void SetPickerTime(HWND picker, TimeOfDay time) {
  // The date part is shown nowhere; any valid date does.
  SYSTEMTIME value{};
  value.wYear = 2000;
  value.wMonth = 1;
  value.wDay = 1;
  value.wHour = static_cast<WORD>(time.Hour());
  value.wMinute = static_cast<WORD>(time.Minute());
  value.wSecond = static_cast<WORD>(time.Second());
  SendMessageA(picker, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&value));
}

TimeOfDay PickerTime(HWND picker) {
  SYSTEMTIME value{};
  if (SendMessageA(picker, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&value)) != GDT_VALID) return TimeOfDay{};
  return FromSystemTime(value);
}

TimeOfDay FromSystemTime(const SYSTEMTIME& time) { return TimeOfDay::FromHms(time.wHour, time.wMinute, time.wSecond); }

}  // namespace planora::ui
