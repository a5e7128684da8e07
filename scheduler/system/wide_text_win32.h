#pragma once
// Text between a code page and UTF-16, the form of Windows' W calls, for
// texts that only show or name something (a path in a message, a notice's
// words): a character that the code page cannot hold becomes the system's
// default character ('?'), and a text that cannot be converted at all comes
// back empty, never as an exception. Stored values need the strict
// conversions of code_page_text_win32.h instead.

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <string>
#include <string_view>

namespace planora {

// `text`, bytes in `codePage` (CP_UTF8, CP_ACP...), in UTF-16; a bad byte
// becomes U+FFFD.
std::wstring WideFrom(std::string_view text, UINT codePage);

// `wide` in `codePage`.
std::string NarrowFrom(std::wstring_view wide, UINT codePage);

}  // namespace planora
