#pragma once
// ASCII letter case, as names that are not language compare: HTTP header
// names and schemes, host names, file endings, locale markers, the registry's
// value names. Bytes outside A-Z are left as they are, so UTF-8 text and
// other code pages pass through whole.

#include <string>
#include <string_view>

namespace planora {

// `c` in lower case when it is an ASCII capital letter, else `c`.
constexpr char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// `text` with its ASCII capital letters in lower case.
std::string AsciiLowered(std::string text);

// Whether `a` equals `b` but for the case of ASCII letters.
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

}  // namespace planora
