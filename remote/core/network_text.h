#pragma once
// What a name or a channel that comes from the network may hold. planora
// makes a file name of them (the viewer's /StartRecord:<name>__<date>.mpg)
// and shows them in its window and its history, so they are held to what a
// file name and a line of text can carry: UTF-8 with no C0 control (a zero
// byte would cut the file name short), no DEL, no C1 control (U+0080-U+009F,
// which some terminals read as escapes) and no bidirectional control
// (U+200E, U+200F, U+202A-U+202E, U+2066-U+2069), which would show a name
// or the history line around it in another order than it holds.

#include <optional>
#include <string>
#include <string_view>

namespace planora::remote {

// Why `text`, the value of the field `field`, is refused; none when it may
// be kept. "'name' holds a control character", "'name' is not UTF-8 text".
std::optional<std::string> NetworkTextFault(std::string_view field, std::string_view text);

// `text` with each refused character, and each byte that is not part of a
// well-formed UTF-8 sequence, made a space: for a text that is taken in any
// case, such as the name that a device gives itself.
std::string RefusedAsSpaces(std::string_view text);

}  // namespace planora::remote
