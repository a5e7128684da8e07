#pragma once
// Texts between planora.exe and the network. planora.exe keeps and passes
// its texts (names, channels, messages) in the system's ANSI code page, as
// its ANSI controls show them; a phone speaks UTF-8. planora-remote.exe
// converts both ways, through UTF-16, and never lets a character that the
// code page lacks become a '?' or a look-alike in a stored value.

#include <optional>
#include <string>
#include <string_view>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace planora::remote {

// Bytes in `codePage` (CP_ACP: the system's ANSI code page) as UTF-8.
std::string CodePageToUtf8(std::string_view bytes, UINT codePage = CP_ACP);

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

}  // namespace planora::remote
