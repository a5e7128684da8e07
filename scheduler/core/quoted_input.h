#pragma once
// How a message quotes the input that it refuses: in single quotes, its
// control characters escaped as the history escapes them (\r, \n, \t, \x00),
// so that a zero byte or an escape sequence in a value cannot cut the
// message short or reach a terminal. Any other text, backslashes included,
// is quoted byte for byte: "'25:00' is not a valid time" reads as it always
// did, and so does a Windows path.

#include <string>
#include <string_view>

namespace planora {

// "'" + EscapeControls(text) + "'".
std::string QuotedInput(std::string_view text);

}  // namespace planora
