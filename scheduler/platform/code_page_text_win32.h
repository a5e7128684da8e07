#pragma once
// Texts between the ANSI code page and UTF-8. planora.exe keeps and passes
// its texts (names, channels, messages) in the system's ANSI code page, as
// its ANSI controls show them; the history file, JSON and a phone speak
// UTF-8. The conversions go through UTF-16, and never let a character that
// the code page lacks become a '?' or a look-alike in a stored value.

#include <optional>
#include <string>
#include <string_view>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace planora {

// Bytes in `codePage` (CP_ACP: the system's ANSI code page) as UTF-8.
std::string CodePageToUtf8(std::string_view bytes, UINT codePage = CP_ACP);

// Text in the system's ANSI code page as UTF-8: CodePageToUtf8 as a
// function of one argument, for the window's services and the JSON.
std::string AnsiTextToUtf8(std::string_view bytes);

// UTF-8 text in `codePage`; none when `text` is not UTF-8 or holds a
// character that the code page cannot hold (no best-fit look-alikes).
std::optional<std::string> Utf8ToCodePage(std::string_view text, UINT codePage = CP_ACP);

// As Utf8ToCodePage, with '?' for each character that the code page lacks
// (and for each bad byte): for a text that only names something, such as
// the device in a history line.
std::string Utf8ToCodePageOrMarks(std::string_view text, UINT codePage = CP_ACP);

// The refusal of a text that Utf8ToCodePage cannot carry, for the field
// `field`: "'<field>' holds a character that this PC's code page (<n>)
// cannot hold".
std::string NotInCodePage(std::string_view field, UINT codePage = CP_ACP);

}  // namespace planora
