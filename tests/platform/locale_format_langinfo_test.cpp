/*
 * Checks how TimeFormatFromLangInfo turns a locale's format strings into a TimeFormat, using texts
 * written out here so that no locale need be installed. A table pairs each set of texts with the
 * fields expected to differ from the defaults, and one loop compares the result field by field. A
 * separate test covers the lower-case mark, where the AM and PM texts themselves change, and
 * follows the format through to the text of a time.
 */
#include "locale_format_langinfo.h"

#include <gtest/gtest.h>

namespace planora {
namespace {

// TimeFormat's defaults with the fields a case changes.
struct Expected {
  // The table sets these fields by name, and designated initializers must follow the order of
  // declaration, so moving a field here means reordering the cases.
  bool hourLeadingZero = true;
  std::string timeSeparator = ":";
  bool twelveHour = false;
  bool markerBeforeTime = false;
  DateOrder dateOrder = DateOrder::DayMonthYear;
  std::string dateSeparator = "/";
  bool dayLeadingZero = true;
  bool monthLeadingZero = true;
  bool fourDigitYear = true;
};

struct FormatCase {
  const char* what;
  // In order: the time format, the 12-hour format that %r stands for, the AM text, the PM text and
  // the date format.
  LangInfoTimeTexts texts;
  Expected expected;
};

// An empty {} expects every default. Time and date are judged separately: "%H:%M:%S %Z" is
// rejected and leaves the time at its defaults, while "%m/%d/%Y" beside it still puts the month
// first.
const FormatCase kFormatCases[] = {
    {"C",
     {"%H:%M:%S", "%I:%M:%S %p", "AM", "PM", "%m/%d/%y"},
     {.dateOrder = DateOrder::MonthDayYear, .fourDigitYear = false}},
    {"it_IT", {"%T", "", "", "", "%d/%m/%Y"}, {}},
    {"de_DE", {"%T", "", "", "", "%d.%m.%Y"}, {.dateSeparator = "."}},
    {"en_US: %r stands for T_FMT_AMPM",
     {"%r", "%I:%M:%S %p", "AM", "PM", "%m/%d/%Y"},
     {.twelveHour = true, .dateOrder = DateOrder::MonthDayYear}},
    {"en_GB: 24-hour T_FMT, T_FMT_AMPM unused",
     {"%T", "%l:%M:%S %P %Z", "am", "pm", "%d/%m/%y"},
     {.fourDigitYear = false}},
    {"12-hour named in T_FMT itself",
     {"%l:%M:%S %p", "", "AM", "PM", "%D"},
     {.hourLeadingZero = false, .twelveHour = true, .dateOrder = DateOrder::MonthDayYear, .fourDigitYear = false}},
    {"mark before the hour, no blank",
     {"%p%I.%M.%S", "", "AM", "PM", "%Y-%m-%d"},
     {.timeSeparator = ".",
      .twelveHour = true,
      .markerBeforeTime = true,
      .dateOrder = DateOrder::YearMonthDay,
      .dateSeparator = "-"}},
    {"mark before, via %r",
     {"%r", "%p %I:%M:%S", "AM", "PM", "%F"},
     {.twelveHour = true, .markerBeforeTime = true, .dateOrder = DateOrder::YearMonthDay, .dateSeparator = "-"}},
    {"%k and blank-padded %e",
     {"%k.%M.%S", "", "", "", "%e.%m.%Y"},
     {.hourLeadingZero = false, .timeSeparator = ".", .dateSeparator = ".", .dayLeadingZero = false}},
    {"padding flags",
     {"%-H:%M:%S", "", "", "", "%-d/%-m/%Y"},
     {.hourLeadingZero = false, .dayLeadingZero = false, .monthLeadingZero = false}},
    {"%0k, %0e and the O modifier", {"%0k:%OM:%OS", "", "", "", "%0e/%Om/%Y"}, {}},
    {"%R: no seconds, same separator", {"%R", "", "", "", "%d/%m/%Y"}, {}},
    {"several-character separator", {"%Hh%M", "", "", "", "%d. %m. %Y"}, {.timeSeparator = "h", .dateSeparator = ". "}},
    // Formats the time text cannot follow keep the defaults, each part apart.
    {"ja_JP: different separators", {"%H時%M分%S秒", "%p%I時%M分%S秒", "午前", "午後", "%Y年%m月%d日"}, {}},
    {"time zone after the time", {"%H:%M:%S %Z", "", "", "", "%m/%d/%Y"}, {.dateOrder = DateOrder::MonthDayYear}},
    {"no separator", {"%H%M%S", "", "", "", "%d%m%Y"}, {}},
    {"unknown conversion", {"%X", "", "", "", "%x"}, {}},
    {"empty formats", {"", "", "", "", ""}, {}},
    {"a lone %", {"%H:%M:%", "", "", "", "%d/%m/%"}, {}},
    {"%r naming itself", {"%r", "%r", "AM", "PM", "%d/%m/%Y"}, {}},
    {"year-day-month is no order of ours", {"%T", "", "", "", "%Y/%d/%m"}, {}},
    {"a field twice", {"%T", "", "", "", "%d/%d/%Y"}, {}},
    {"two separators", {"%H:%M.%S", "", "", "", "%d/%m-%Y"}, {}},
    {"text before the hour", {"at %H:%M:%S", "", "", "", "%A %d/%m/%Y"}, {}},
};

TEST(LangInfoTimeFormat, ReadsEachFormatOrKeepsTheDefaults) {
  for (const FormatCase& c : kFormatCases) {
    const TimeFormat format = TimeFormatFromLangInfo(c.texts);
    const Expected& e = c.expected;
    // Names the case in each failure. The checks are EXPECT, so one wrong field hides neither the
    // other fields nor the later cases.
    SCOPED_TRACE(c.what);
    EXPECT_EQ(format.hourLeadingZero, e.hourLeadingZero);
    EXPECT_EQ(format.timeSeparator, e.timeSeparator);
    EXPECT_EQ(format.twelveHour, e.twelveHour);
    EXPECT_EQ(format.markerBeforeTime, e.markerBeforeTime);
    EXPECT_EQ(format.dateOrder, e.dateOrder);
    EXPECT_EQ(format.dateSeparator, e.dateSeparator);
    EXPECT_EQ(format.dayLeadingZero, e.dayLeadingZero);
    EXPECT_EQ(format.monthLeadingZero, e.monthLeadingZero);
    EXPECT_EQ(format.fourDigitYear, e.fourDigitYear);
    // The AM and PM texts are the locale's, whatever the format.
    EXPECT_EQ(format.amText, c.texts.amText);
    // Holds for rejected formats and for empty texts too. It would not hold for a case whose
    // 12-hour format in use has %P with capital texts; the test below covers that.
    EXPECT_EQ(format.pmText, c.texts.pmText);
  }
}

// %r leads to the second text, and its %P turns "AM" and "PM" into small letters in the format
// itself.
TEST(LangInfoTimeFormat, LowerCaseMarkWritesTheTextsSmall) {
  const TimeFormat format = TimeFormatFromLangInfo({"%r", "%l:%M:%S %P", "AM", "PM", "%d/%m/%Y"});
  EXPECT_TRUE(format.twelveHour);
  EXPECT_EQ(format.amText, "am");
  EXPECT_EQ(format.pmText, "pm");
  // 21:30 is 9:30 on a 12-hour clock, and %l asks for no leading zero, hence "9" and not "09".
  EXPECT_EQ(TimeText(format, TimeOfDay::FromHms(21, 30, 0)), "9:30:00 pm");
}

}  // namespace
}  // namespace planora
