#include "time_format.h"

#include <gtest/gtest.h>

#include <string>

#include "failure.h"
#include "times.h"

namespace planora {
namespace {

using test::At;
using test::FailureOf;

TimeFormat Format24(std::string separator = ":", bool leadingZero = true) {
  TimeFormat f;
  f.timeSeparator = std::move(separator);
  f.hourLeadingZero = leadingZero;
  return f;
}

TimeFormat Format12(bool markerBefore, std::string am = "AM", std::string pm = "PM") {
  TimeFormat f;
  f.hourLeadingZero = false;
  f.twelveHour = true;
  f.markerBeforeTime = markerBefore;
  f.amText = std::move(am);
  f.pmText = std::move(pm);
  return f;
}

struct NamedFormat {
  const char* name;
  TimeFormat format;
};

const NamedFormat kFormats[] = {
    {"24h colon", Format24()},
    {"12h marker after", Format12(false)},
    {"12h marker before", Format12(true, "\xe4\xb8\x8a\xe5\x8d\x88", "\xe4\xb8\x8b\xe5\x8d\x88")},
    {"24h dot", Format24(".")},
    {"24h no leading zero", Format24(":", false)},
    {"12h empty AM text", Format12(false, "", "PM")},
    {"12h empty PM text, marker before", Format12(true, "AM", "")},
    {"12h no marker texts", Format12(false, "", "")},
};

TEST(TimeText, FollowsTheFormat) {
  const struct {
    TimeFormat format;
    TimeOfDay time;
    const char* text;
  } cases[] = {
      {Format24(), At(9, 5, 7), "09:05:07"},
      {Format24(), At(21, 30, 0, 999), "21:30:00"},  // milliseconds dropped, not rounded
      {Format24(), At(0, 0, 0), "00:00:00"},
      {Format12(false), At(21, 30, 0), "9:30:00 PM"},
      {Format12(false), At(0, 0, 59), "12:00:59 AM"},
      {Format12(false), At(12, 0, 0), "12:00:00 PM"},
      {Format12(false), At(11, 59, 59, 999), "11:59:59 AM"},
      {Format12(true), At(21, 30, 0), "PM 9:30:00"},
      {Format24("."), At(21, 30, 0), "21.30.00"},
      {Format24(":", false), At(9, 5, 7), "9:05:07"},
      {Format24(":", false), At(23, 59, 59), "23:59:59"},
      {Format12(false, "", "PM"), At(0, 30, 0), "12:30:00"},
      {Format12(false, "", "PM"), At(12, 30, 0), "12:30:00 PM"},
      {Format12(false, "AM", ""), At(13, 0, 0), "1:00:00"},
      {Format12(false, "AM", ""), At(1, 0, 0), "1:00:00 AM"},
      // Without either text the halves of the day are told apart the 24-hour way.
      {Format12(false, "", ""), At(21, 30, 0), "21:30:00"},
      {Format12(false, "", ""), At(0, 30, 0), "0:30:00"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TimeText(c.format, c.time), c.text);
  }
}

TEST(TimeText, EqualTextsMeanTheSameSecond) {
  for (const auto& [name, format] : kFormats) {
    SCOPED_TRACE(name);
    for (int ms = 0; ms < 86'400'000; ms += 997) {
      const TimeOfDay t{ms};
      EXPECT_EQ(TimeText(format, t), TimeText(format, t.WholeSecond()));
      if (t.ms >= 1000) {
        EXPECT_NE(TimeText(format, t), TimeText(format, TimeOfDay{t.ms - 1000}));
      }
    }
  }
}

TEST(TimeFromText, ReadsBackEverySecondOfTheDay) {
  for (const auto& [name, format] : kFormats) {
    SCOPED_TRACE(name);
    for (int second = 0; second < 86'400; ++second) {
      const TimeOfDay t{second * 1000};
      ASSERT_EQ(TimeFromText(format, TimeText(format, t)), t) << TimeText(format, t);
    }
  }
}

// With one empty marker text, a 12-hour text without a marker is of that half;
// hours that only a 24-hour clock has keep reading as 24-hour, so times stored
// under another format still load.
TEST(TimeFromText, ReadsUnmarkedTextsAsTheHalfWithTheEmptyMarker) {
  const struct {
    TimeFormat format;
    const char* text;
    TimeOfDay time;
  } cases[] = {
      {Format12(false, "", "PM"), "12:30:00", At(0, 30, 0)},   {Format12(false, "", "PM"), "11:00:00", At(11, 0, 0)},
      {Format12(false, "", "PM"), "13:00:00", At(13, 0, 0)},   {Format12(false, "", "PM"), "0:30:00", At(0, 30, 0)},
      {Format12(false, "AM", ""), "1:00:00", At(13, 0, 0)},    {Format12(false, "AM", ""), "12:00:00", At(12, 0, 0)},
      {Format12(false, "AM", ""), "23:00:00", At(23, 0, 0)},   {Format12(false, "AM", ""), "0:15:00", At(0, 15, 0)},
      {Format12(false, "AM", ""), "12:00:00 AM", At(0, 0, 0)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TimeFromText(c.format, c.text), c.time) << c.text;
  }
}

TEST(TimeFromText, TakesTextsWithoutSecondsOrMinutes) {
  const struct {
    TimeFormat format;
    const char* text;
    TimeOfDay time;
  } cases[] = {
      {Format24(), "21:30", At(21, 30, 0)},        {Format24(), "21", At(21, 0, 0)},
      {Format24(), "9:5:7", At(9, 5, 7)},          {Format24("."), "21.30", At(21, 30, 0)},
      {Format12(false), "9:30 PM", At(21, 30, 0)}, {Format12(false), "9 pm", At(21, 0, 0)},
      {Format12(false), "12 AM", At(0, 0, 0)},     {Format12(false), "21:30:00", At(21, 30, 0)},
      {Format12(true), "PM 9:30", At(21, 30, 0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(TimeFromText(c.format, c.text), c.time);
  }
}

TEST(TimeFromText, RejectsAnythingElseWithTheExactMessage) {
  const struct {
    TimeFormat format;
    const char* text;
  } cases[] = {
      {Format24(), "21.30.00"}, {Format24(), ""},           {Format24(), "tempstart1"},  {Format24(), "24:00:00"},
      {Format24(), "21:60:00"}, {Format24(), "21:30:60"},   {Format24(), "21:30:00:00"}, {Format24(), "21:30:"},
      {Format24(), "21::00"},   {Format24(), "123:00:00"},  {Format24("."), "21:30:00"}, {Format12(false), "13:00 PM"},
      {Format24(), "-1:00:00"}, {Format24(), "21:30:00 x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FailureOf([&] { TimeFromText(c.format, c.text); }), std::string("'") + c.text + "' is not a valid time");
  }
}

// The input quoted with its control characters escaped, so that a zero byte
// cannot cut the message short; anything printable (a backslash too) as it is.
TEST(TimeFromText, QuotesControlCharactersEscaped) {
  const struct {
    std::string text;
    std::string message;
  } cases[] = {
      {std::string("12:00\0", 6), "'12:00\\x00' is not a valid time"},
      {"\t21:30\r\n", "'\\t21:30\\r\\n' is not a valid time"},
      {"21:30\x1b[2J\x7f", "'21:30\\x1b[2J\\x7f' is not a valid time"},
      {"21\\30", "'21\\30' is not a valid time"},
      {"21:30 \xC3\xA8", "'21:30 \xC3\xA8' is not a valid time"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(FailureOf([&] { TimeFromText(Format24(), c.text); }), c.message);
  }
}

TEST(DateTimeText, ShortDateThenTimeAndNoTimeAtMidnight) {
  TimeFormat dmy;  // dd/mm/yyyy
  TimeFormat us = Format12(false);
  us.dateOrder = DateOrder::MonthDayYear;
  us.dayLeadingZero = us.monthLeadingZero = false;
  us.fourDigitYear = false;
  TimeFormat iso;
  iso.dateOrder = DateOrder::YearMonthDay;
  // Assigned from a std::string: GCC 12 at -O3 reports a false -Wrestrict
  // inside libstdc++ for the assignment from a short literal (GCC bug 105329).
  iso.dateSeparator = std::string(1, '-');

  const Date date{2004, 8, 12};
  const struct {
    TimeFormat format;
    DateTime when;
    const char* text;
  } cases[] = {
      {dmy, {date, At(21, 30, 0, 500)}, "12/08/2004 21:30:00"},
      {dmy, {date, At(0, 0, 0)}, "12/08/2004"},
      {dmy, {date, At(0, 0, 0, 40)}, "12/08/2004"},
      {dmy, {date, At(0, 0, 1)}, "12/08/2004 00:00:01"},
      {us, {date, At(21, 30, 0)}, "8/12/04 9:30:00 PM"},
      {us, {{2009, 1, 2}, At(0, 0, 0)}, "1/2/09"},
      {iso, {date, At(7, 0, 0)}, "2004-08-12 07:00:00"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DateTimeText(c.format, c.when), c.text);
  }
}

}  // namespace
}  // namespace planora
