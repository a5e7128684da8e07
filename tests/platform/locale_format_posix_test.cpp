// Reads real locales. The machine ships only the C locale, so the test
// compiles the ones it needs with localedef, once, into the build tree
// (PLANORA_TEST_LOCALE_DIR), and points LOCPATH there.

#include "locale_format.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "system_posix.h"

namespace planora {
namespace {

namespace fs = std::filesystem;
using test::RunAndWait;

const fs::path kLocaleDir = PLANORA_TEST_LOCALE_DIR;

// Compiles `source` (e.g. "it_IT") as "<source>.UTF-8" unless an earlier run
// did. Each run compiles into a folder of its own and renames it into place,
// so that tests running side by side never see half a locale.
void CompileLocale(const std::string& source) {
  const fs::path target = kLocaleDir / (source + ".UTF-8");
  if (fs::exists(target / "LC_TIME")) return;
  fs::create_directories(kLocaleDir);
  const fs::path scratch = kLocaleDir / (source + ".tmp-" + std::to_string(getpid()));
  fs::remove_all(scratch);
  const int status = RunAndWait({"localedef", "-i", source, "-f", "UTF-8", scratch.string()});
  ASSERT_TRUE(fs::exists(scratch / "LC_TIME"))
      << "localedef -i " << source << " failed with " << status << " (needs the locales package)";
  std::error_code taken;
  fs::rename(scratch, target, taken);  // fails only where another run was first
  fs::remove_all(scratch);
}

class LocaleFormatTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    for (const char* source : {"it_IT", "en_US"}) CompileLocale(source);
    setenv("LOCPATH", kLocaleDir.c_str(), 1);
  }

  // Sets or (with nullopt) clears an environment variable for one test.
  void SetEnv(const char* name, std::optional<std::string> value) {
    const char* old = std::getenv(name);
    saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  void TearDown() override {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second) {
        setenv(it->first.c_str(), it->second->c_str(), 1);
      } else {
        unsetenv(it->first.c_str());
      }
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

const TimeOfDay kEvening = TimeOfDay::FromHms(21, 30, 0, 999);
const TimeOfDay kMorning = TimeOfDay::FromHms(9, 5, 7);
const DateTime kRecording{Date{2004, 8, 11}, kEvening};

struct LocaleCase {
  const char* name;
  TimeFormat format;
  // The texts, as `LC_ALL=<name> date +%X` and `+%x` print them.
  const char* evening;
  const char* morning;
  const char* dateTime;
};

TimeFormat ItalianFormat() {
  TimeFormat format;
  format.amText = "";
  format.pmText = "";
  return format;
}

TimeFormat AmericanFormat() {
  TimeFormat format;
  format.twelveHour = true;
  format.dateOrder = DateOrder::MonthDayYear;
  return format;
}

TimeFormat PlainCFormat() {
  TimeFormat format;
  format.dateOrder = DateOrder::MonthDayYear;
  format.fourDigitYear = false;
  return format;
}

const LocaleCase kLocaleCases[] = {
    {"it_IT.UTF-8", ItalianFormat(), "21:30:00", "09:05:07", "11/08/2004 21:30:00"},
    {"en_US.UTF-8", AmericanFormat(), "09:30:00 PM", "09:05:07 AM", "08/11/2004 09:30:00 PM"},
    {"C", PlainCFormat(), "21:30:00", "09:05:07", "08/11/04 21:30:00"},
};

TEST_F(LocaleFormatTest, NamedLocalesGiveTheirFormatsAndTexts) {
  for (const LocaleCase& c : kLocaleCases) {
    SCOPED_TRACE(c.name);
    const TimeFormat format = ReadLocaleTimeFormat(c.name);
    EXPECT_EQ(format, c.format);
    EXPECT_EQ(TimeText(format, kEvening), c.evening);
    EXPECT_EQ(TimeText(format, kMorning), c.morning);
    EXPECT_EQ(DateTimeText(format, kRecording), c.dateTime);
    EXPECT_EQ(TimeFromText(format, c.evening), kEvening.WholeSecond());
  }
}

TEST_F(LocaleFormatTest, MissingNamedLocaleThrows) {
  EXPECT_THROW(ReadLocaleTimeFormat("xx_NOWHERE.UTF-8"), std::runtime_error);
}

struct EnvironmentCase {
  const char* lcAll;
  const char* lcTime;
  const char* lang;
  const char* readsAs;  // the locale whose format the user's settings give
};

// LC_ALL before LC_TIME before LANG; an empty variable counts as unset; a
// locale that is not installed reads as C. LC_NUMERIC has no say.
const EnvironmentCase kEnvironmentCases[] = {
    {"it_IT.UTF-8", "en_US.UTF-8", "en_US.UTF-8", "it_IT.UTF-8"},
    {nullptr, "en_US.UTF-8", "it_IT.UTF-8", "en_US.UTF-8"},
    {"", "en_US.UTF-8", "it_IT.UTF-8", "en_US.UTF-8"},
    {nullptr, nullptr, "it_IT.UTF-8", "it_IT.UTF-8"},
    {nullptr, "", "en_US.UTF-8", "en_US.UTF-8"},
    {nullptr, nullptr, nullptr, "C"},
    {"xx_NOWHERE.UTF-8", nullptr, "en_US.UTF-8", "C"},
};

TEST_F(LocaleFormatTest, UserLocaleFollowsTheEnvironment) {
  SetEnv("LC_NUMERIC", "en_US.UTF-8");
  for (const EnvironmentCase& c : kEnvironmentCases) {
    SCOPED_TRACE(std::string("LC_ALL=") + (c.lcAll ? c.lcAll : "(unset)") +
                 " LC_TIME=" + (c.lcTime ? c.lcTime : "(unset)") + " LANG=" + (c.lang ? c.lang : "(unset)"));
    const auto value = [](const char* text) { return text ? std::optional<std::string>(text) : std::nullopt; };
    SetEnv("LC_ALL", value(c.lcAll));
    SetEnv("LC_TIME", value(c.lcTime));
    SetEnv("LANG", value(c.lang));
    EXPECT_EQ(ReadLocaleTimeFormat(), ReadLocaleTimeFormat(c.readsAs));
  }
}

}  // namespace
}  // namespace planora

// glibc's newlocale keeps the list it builds from LOCPATH and never frees it;
// only a program with LOCPATH set, like this test, meets it.
extern "C" const char* __lsan_default_suppressions() { return "leak:__argz_create_sep\nleak:__argz_add_sep\n"; }
