// The user's time settings through GetLocaleInfoA.

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <stdexcept>
#include <string>

#include "locale_format.h"
#include "locale_format_winnls.h"

namespace planora {

namespace {

// One item of the locale, in the locale's ANSI code page; empty when it
// cannot be read.
std::string Item(LCID locale, LCTYPE item) {
  char text[128];
  const int length = GetLocaleInfoA(locale, item, text, sizeof text);
  return length > 0 ? std::string(text, static_cast<std::size_t>(length) - 1) : std::string();
}

// `flags` is LOCALE_NOUSEROVERRIDE for a locale's own settings, 0 for the
// user's, with the changes made in the control panel.
TimeFormat Read(LCID locale, LCTYPE flags) {
  return TimeFormatFromLocaleInfo(LocaleInfoTexts{
      Item(locale, LOCALE_ITLZERO | flags),
      Item(locale, LOCALE_STIME | flags),
      Item(locale, LOCALE_ITIME | flags),
      Item(locale, LOCALE_S1159 | flags),
      Item(locale, LOCALE_S2359 | flags),
      Item(locale, LOCALE_ITIMEMARKPOSN | flags),
      Item(locale, LOCALE_SSHORTDATE | flags),
      Item(locale, LOCALE_SDATE | flags),
  });
}

// "it-IT" as it stands; a POSIX name such as "it_IT.UTF-8" or "de_DE@euro"
// becomes "it-IT" or "de-DE".
std::wstring WindowsLocaleName(const std::string& name) {
  std::wstring windowsName;
  for (const char c : name.substr(0, name.find_first_of(".@"))) {
    windowsName += static_cast<wchar_t>(c == '_' ? '-' : static_cast<unsigned char>(c));
  }
  return windowsName;
}

}  // namespace

TimeFormat ReadLocaleTimeFormat() { return Read(LOCALE_USER_DEFAULT, 0); }

TimeFormat ReadLocaleTimeFormat(const std::string& localeName) {
  const std::wstring name = WindowsLocaleName(localeName);
  const LCID locale = name.empty() || !IsValidLocaleName(name.c_str()) ? 0 : LocaleNameToLCID(name.c_str(), 0);
  if (locale == 0 || locale == LOCALE_CUSTOM_UNSPECIFIED) {
    throw std::runtime_error("locale '" + localeName + "' is not installed");
  }
  return Read(locale, LOCALE_NOUSEROVERRIDE);
}

}  // namespace planora
