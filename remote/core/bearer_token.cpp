#include "bearer_token.h"

#include <algorithm>

#include "header_text.h"

namespace planora::remote {

std::optional<std::string_view> BearerToken(std::string_view authorization) {
  constexpr std::string_view kScheme = "Bearer";
  authorization = TrimSpaces(authorization);
  if (authorization.size() <= kScheme.size() || !EqualsIgnoringCase(authorization.substr(0, kScheme.size()), kScheme)) {
    return std::nullopt;
  }
  const std::string_view rest = authorization.substr(kScheme.size());
  if (rest.front() != ' ' && rest.front() != '\t') return std::nullopt;
  const std::string_view token = TrimSpaces(rest);
  const bool visible = std::ranges::all_of(token, [](char c) { return c > ' ' && c < 0x7f; });
  if (token.empty() || !visible) return std::nullopt;
  return token;
}

}  // namespace planora::remote
