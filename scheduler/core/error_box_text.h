#pragma once
// How a failure's message is shown to the user, in an error box and in a
// command's answer alike.

#include <string>

namespace planora {

// The error box's text: the message with a full stop, unless its last
// character already sorts at or below the full stop.
std::string ErrorBoxText(const std::string& message);

}  // namespace planora
