// The locale's time settings on Windows: real locales, whose texts must agree
// with Windows' own formatting (the items alone: locale_format_winnls_test.cpp).
//
// The user's locale comes from the environment of the process (under Wine,
// LC_ALL or LANG naming an installed POSIX locale). The UserLocale tests are
// started by CTest once per locale, with that locale in LC_ALL and its
// Windows name in PLANORA_EXPECTED_LOCALE; without it they are skipped.

#include <gtest/gtest.h>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdlib>
#include <string>

#include "locale_format.h"

namespace planora {
namespace {

// Windows' own texts for a time and a date in the user's locale (`name` empty)
// or in a named one, without the user's changes.
std::string WindowsTimeText(const std::string& name, int hour, int minute, int second) {
  SYSTEMTIME time{};
  time.wYear = 2004;
  time.wMonth = 8;
  time.wDay = 11;
  time.wHour = static_cast<WORD>(hour);
  time.wMinute = static_cast<WORD>(minute);
  time.wSecond = static_cast<WORD>(second);
  const LCID locale =
      name.empty() ? LOCALE_USER_DEFAULT : LocaleNameToLCID(std::wstring(name.begin(), name.end()).c_str(), 0);
  char text[128] = "";
  GetTimeFormatA(locale, name.empty() ? 0 : LOCALE_NOUSEROVERRIDE, &time, nullptr, text, sizeof text);
  return text;
}

struct LocaleCase {
  const char* name;
  // The texts of 21:30:00.999, of 09:05:07, and of the first with its date,
  // 11 August 2004, as Wine's locale data gives them.
  const char* evening;
  const char* morning;
  const char* dateTime;
};

const LocaleCase kLocaleCases[] = {
    {"it-IT", "21:30:00", "09:05:07", "11/8/2004 21:30:00"},
    {"en-US", "9:30:00 PM", "9:05:07 AM", "8/11/2004 9:30:00 PM"},
    {"ko-KR", "PM 9:30:00", "AM 9:05:07", "2004. 8. 11 PM 9:30:00"},
    {"sv-SE", "21:30:00", "09:05:07", "2004-08-11 21:30:00"},
    {"fi-FI", "21.30.00", "9.05.07", "11.8.2004 21.30.00"},
    {"en-GB", "21:30:00", "09:05:07", "11/08/2004 21:30:00"},
};

const LocaleCase* CaseOf(const std::string& name) {
  for (const LocaleCase& c : kLocaleCases) {
    if (c.name == name) return &c;
  }
  return nullptr;
}

// The time texts of `format` agree with Windows' own for every hour of the
// day and a few minutes and seconds of each.
void ExpectWindowsTimeTexts(const TimeFormat& format, const std::string& name) {
  for (int hour = 0; hour < 24; ++hour) {
    for (const auto& [minute, second] : {std::pair{0, 0}, std::pair{5, 7}, std::pair{59, 59}}) {
      const std::string windows = WindowsTimeText(name, hour, minute, second);
      EXPECT_EQ(TimeText(format, TimeOfDay::FromHms(hour, minute, second)), windows);
      EXPECT_EQ(TimeFromText(format, windows), TimeOfDay::FromHms(hour, minute, second)) << windows;
    }
  }
}

TEST(NamedLocale, GivesItsTimeTextAndShortDate) {
  for (const LocaleCase& c : kLocaleCases) {
    SCOPED_TRACE(c.name);
    const TimeFormat format = ReadLocaleTimeFormat(c.name);
    EXPECT_EQ(TimeText(format, TimeOfDay::FromHms(21, 30, 0, 999)), c.evening);
    EXPECT_EQ(TimeText(format, TimeOfDay::FromHms(9, 5, 7)), c.morning);
    EXPECT_EQ(DateTimeText(format, DateTime{Date{2004, 8, 11}, TimeOfDay::FromHms(21, 30, 0, 999)}), c.dateTime);
    ExpectWindowsTimeTexts(format, c.name);
  }
}

TEST(NamedLocale, PosixNamesMeanTheSameLocale) {
  EXPECT_EQ(ReadLocaleTimeFormat("it_IT.UTF-8"), ReadLocaleTimeFormat("it-IT"));
  EXPECT_EQ(ReadLocaleTimeFormat("en_US"), ReadLocaleTimeFormat("en-US"));
}

TEST(NamedLocale, UnknownNameThrows) {
  for (const char* name : {"xx-NOWHERE", "xx_NOWHERE.UTF-8", "", "not a locale"}) {
    EXPECT_THROW(ReadLocaleTimeFormat(name), std::runtime_error) << name;
  }
}

TEST(UserLocale, FollowsTheEnvironment) {
  const char* expected = std::getenv("PLANORA_EXPECTED_LOCALE");
  if (expected == nullptr) GTEST_SKIP() << "started without a locale of its own (see tests/platform/CMakeLists.txt)";
  wchar_t userName[LOCALE_NAME_MAX_LENGTH] = L"";
  GetUserDefaultLocaleName(userName, LOCALE_NAME_MAX_LENGTH);
  ASSERT_EQ(std::wstring(userName), std::wstring(expected, expected + std::char_traits<char>::length(expected)))
      << "LC_ALL=" << (std::getenv("LC_ALL") ? std::getenv("LC_ALL") : "(unset)");

  const TimeFormat format = ReadLocaleTimeFormat();
  EXPECT_EQ(format, ReadLocaleTimeFormat(expected));
  ExpectWindowsTimeTexts(format, "");
  const LocaleCase* c = CaseOf(expected);
  ASSERT_NE(c, nullptr) << expected;
  EXPECT_EQ(TimeText(format, TimeOfDay::FromHms(21, 30, 0, 999)), c->evening);
  EXPECT_EQ(DateTimeText(format, DateTime{Date{2004, 8, 11}, TimeOfDay::FromHms(21, 30, 0, 999)}), c->dateTime);
}

}  // namespace
}  // namespace planora
