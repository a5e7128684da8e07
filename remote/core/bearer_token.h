#pragma once
// The session's token as a request carries it: `Authorization: Bearer
// <token>`. The page keeps the token in the browser's storage of
// planora-remote's own origin (scheme, host and port), which no other port
// and no other site can read or make the browser send, as it would a cookie.

#include <optional>
#include <string_view>

namespace planora::remote {

// The token of an Authorization header's value: the scheme "Bearer" in any
// case, spaces, then one word of visible characters. Nothing for any other
// form (another scheme, no token, a token with a space in it).
std::optional<std::string_view> BearerToken(std::string_view authorization);

}  // namespace planora::remote
