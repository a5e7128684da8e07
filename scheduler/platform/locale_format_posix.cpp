#include "locale_format.h"

#include <langinfo.h>
#include <locale.h>

#include <stdexcept>

#include "locale_format_langinfo.h"

namespace planora {

namespace {

// Owns a locale object made by newlocale.
class LocaleObject {
 public:
  explicit LocaleObject(const char* name) : locale_(newlocale(LC_TIME_MASK, name, locale_t{})) {}
  ~LocaleObject() {
    if (locale_ != locale_t{}) freelocale(locale_);
  }
  LocaleObject(const LocaleObject&) = delete;
  LocaleObject& operator=(const LocaleObject&) = delete;

  bool Loaded() const { return locale_ != locale_t{}; }
  std::string Item(nl_item item) const { return nl_langinfo_l(item, locale_); }

  TimeFormat Format() const {
    return TimeFormatFromLangInfo(
        LangInfoTimeTexts{Item(T_FMT), Item(T_FMT_AMPM), Item(AM_STR), Item(PM_STR), Item(D_FMT)});
  }

 private:
  locale_t locale_;
};

}  // namespace

TimeFormat ReadLocaleTimeFormat() {
  // The empty name asks newlocale for the locale that the environment names
  // for LC_TIME: LC_ALL, then LC_TIME, then LANG, as setlocale would take it.
  const LocaleObject user("");
  if (user.Loaded()) return user.Format();
  const LocaleObject plain("C");
  return plain.Format();
}

TimeFormat ReadLocaleTimeFormat(const std::string& localeName) {
  const LocaleObject named(localeName.c_str());
  if (!named.Loaded()) throw std::runtime_error("locale '" + localeName + "' is not installed");
  return named.Format();
}

}  // namespace planora
