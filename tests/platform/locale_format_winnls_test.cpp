// A Windows locale's time and date items read into a TimeFormat, without any
// locale: the items and short-date pictures as GetLocaleInfoA would give them.

#include "locale_format_winnls.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace planora {
namespace {

std::string Describe(const TimeFormat& f) {
  std::ostringstream out;
  out << "{zero " << f.hourLeadingZero << " sep '" << f.timeSeparator << "' 12h " << f.twelveHour << " am '" << f.amText
      << "' pm '" << f.pmText << "' before " << f.markerBeforeTime << " order " << static_cast<int>(f.dateOrder)
      << " datesep '" << f.dateSeparator << "' day0 " << f.dayLeadingZero << " month0 " << f.monthLeadingZero
      << " yyyy " << f.fourDigitYear << "}";
  return out.str();
}

struct TimeItemsCase {
  LocaleInfoTexts texts;
  const char* evening;  // the time text of 21:30:00
  const char* morning;  // of 09:05:07
};

const TimeItemsCase kTimeItemsCases[] = {
    {{"1", ":", "1", "AM", "PM", "0", "", ""}, "21:30:00", "09:05:07"},
    {{"0", ".", "1", "", "", "0", "", ""}, "21.30.00", "9.05.07"},
    {{"0", ":", "0", "AM", "PM", "0", "", ""}, "9:30:00 PM", "9:05:07 AM"},
    {{"1", ":", "0", "am", "pm", "0", "", ""}, "09:30:00 pm", "09:05:07 am"},
    {{"0", ":", "0", "PM", "AM", "1", "", ""}, "AM 9:30:00", "PM 9:05:07"},
    // A 12-hour clock without AM and PM texts could not tell the halves of the
    // day apart: its hours are written as a 24-hour clock writes them.
    {{"0", ":", "0", "", "", "0", "", ""}, "21:30:00", "9:05:07"},
    {{"", "", "", "", "", "", "", ""}, "21:30:00", "09:05:07"},  // nothing readable
};

TEST(TimeFormatFromLocaleInfo, TimeTextFollowsTheItems) {
  for (const TimeItemsCase& c : kTimeItemsCases) {
    const TimeFormat format = TimeFormatFromLocaleInfo(c.texts);
    SCOPED_TRACE(Describe(format));
    EXPECT_EQ(TimeText(format, TimeOfDay::FromHms(21, 30, 0, 999)), c.evening);
    EXPECT_EQ(TimeText(format, TimeOfDay::FromHms(9, 5, 7)), c.morning);
    EXPECT_EQ(format.amText, c.texts.amText);
    EXPECT_EQ(format.pmText, c.texts.pmText);
    EXPECT_EQ(TimeFromText(format, c.evening), TimeOfDay::FromHms(21, 30, 0));
    EXPECT_EQ(TimeFromText(format, c.morning), TimeOfDay::FromHms(9, 5, 7));
  }
}

struct DatePictureCase {
  const char* picture;
  const char* separator;  // LOCALE_SDATE
  const char* date;       // 11 August 2004; nullptr: not understood, the defaults
};

const DatePictureCase kDatePictureCases[] = {
    {"dd/MM/yyyy", "/", "11/08/2004"},
    {"M/d/yyyy", "/", "8/11/2004"},
    {"yyyy-MM-dd", "-", "2004-08-11"},
    {"d.M.yy", ".", "11.8.04"},
    {"y/M/d", "/", "04/8/11"},
    {"dd/MM/yyyy", "-", "11-08-2004"},      // an unquoted "/" stands for the separator
    {"dd/MM/yyyy", "", "11/08/2004"},       // ... or for itself, without one
    {"dd'/'MM'/'yyyy", "-", "11/08/2004"},  // a quoted one is literal
    {"yyyy. M. d.", ". ", "2004. 8. 11"},   // text after the last field is passed over
    {"gg yyyy/MM/dd", "/", "2004/08/11"},   // so is text before the first
    {"dd 'de' MM", "/", nullptr},
    {"dddd, MMMM d, yyyy", "/", nullptr},
    {"d MMM yyyy", "/", nullptr},
    {"ddMMyyyy", "/", nullptr},
    {"dd/dd/yyyy", "/", nullptr},
    {"yyyy/dd/MM", "/", nullptr},
    {"", "/", nullptr},
};

TEST(TimeFormatFromLocaleInfo, ShortDatePictures) {
  const DateTime midnight{Date{2004, 8, 11}, TimeOfDay{}};
  for (const DatePictureCase& c : kDatePictureCases) {
    SCOPED_TRACE(std::string(c.picture) + " with '" + c.separator + "'");
    const TimeFormat format =
        TimeFormatFromLocaleInfo(LocaleInfoTexts{"1", ":", "1", "", "", "0", c.picture, c.separator});
    if (c.date != nullptr) {
      EXPECT_EQ(DateTimeText(format, midnight), c.date);
    } else {
      TimeFormat defaults;
      defaults.amText = defaults.pmText = "";
      EXPECT_EQ(format, defaults) << Describe(format);
    }
  }
}

}  // namespace
}  // namespace planora
