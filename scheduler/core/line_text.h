#pragma once
// The line-break rules of the two side files. Both accept CR LF, a lone CR and
// a lone LF as a line break, and both end at a first zero byte, so a file saved
// by any editor reads the same.

#include <string>
#include <string_view>
#include <vector>

namespace planora {

inline constexpr std::string_view kLineBreak = "\r\n";

// The text up to (not including) its first zero byte.
std::string_view UpToZeroByte(std::string_view bytes);

// The notes text held in `bytes`: cut at a zero byte, every line break made
// CR LF. A text that already uses CR LF throughout comes back unchanged.
std::string NotesText(std::string_view bytes);

// The lines of `bytes`, cut at a zero byte. A line break at the very end adds
// no empty entry; an empty line between others is an empty entry.
std::vector<std::string> SplitLines(std::string_view bytes);

}  // namespace planora
