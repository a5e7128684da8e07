#pragma once
// Where a text that must be shortened can be cut without splitting a UTF-8
// character: a name or a file name cut in the middle of a character would
// show a replacement mark, or be refused as not UTF-8 further on.

#include <cstddef>
#include <string_view>

namespace planora {

// The cut at or before `at` that keeps whole the character that `text[at]`
// continues: back over its continuation bytes and its lead. It steps back at
// most three bytes (a character has four at most), and never over a byte
// that is neither, so that text in a single-byte code page, where these
// bytes are characters of their own, loses no more than three. `at` at or
// past the end stays where it is.
std::size_t Utf8CutPoint(std::string_view text, std::size_t at);

}  // namespace planora
