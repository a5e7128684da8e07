#pragma once
// Small rules of HTTP header text that several checks share.

#include <string_view>

#include "ascii_text.h"  // EqualsIgnoringCase, which the header checks use with these

namespace planora::remote {

// `text` without the spaces and tabs around it (HTTP's optional white space).
inline std::string_view TrimSpaces(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace planora::remote
