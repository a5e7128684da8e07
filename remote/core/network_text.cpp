#include "network_text.h"

#include <algorithm>
#include <utility>

namespace planora::remote {

namespace {

// The refused characters, by ranges of code points.
struct CodePointRange {
  char32_t first;
  char32_t last;
};
constexpr CodePointRange kRefused[] = {
    {0x0000, 0x001F},  // C0 controls: NUL, tab, line breaks, ESC, ...
    {0x007F, 0x007F},  // DEL
    {0x0080, 0x009F},  // C1 controls
    {0x200E, 0x200F},  // left-to-right and right-to-left marks
    {0x202A, 0x202E},  // embeddings, pop, overrides
    {0x2066, 0x2069},  // isolates
};

// The messages, the field's name in quotes before them.
constexpr std::string_view kControlCharacter = " holds a control character";
constexpr std::string_view kNotUtf8 = " is not UTF-8 text";

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The code point that starts at `text[at]`, and its length in bytes; none
// for a byte that starts no well-formed UTF-8 sequence (an overlong form, a
// surrogate, past U+10FFFF, a sequence cut short).
std::optional<std::pair<char32_t, std::size_t>> DecodeAt(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return std::pair{char32_t{lead}, std::size_t{1}};
  std::size_t length = 0;
  char32_t point = 0;
  char32_t least = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, point = lead & 0x1F, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, point = lead & 0x0F, least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, point = lead & 0x07, least = 0x10000;
  } else {
    return std::nullopt;
  }
  if (text.size() - at < length) return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    if (!IsContinuation(byte(i))) return std::nullopt;
    point = (point << 6) | (byte(i) & 0x3F);
  }
  if (point < least || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return std::nullopt;
  return std::pair{point, length};
}

bool Refused(char32_t point) {
  return std::ranges::any_of(kRefused,
                             [&](const CodePointRange& range) { return point >= range.first && point <= range.last; });
}

}  // namespace

std::optional<std::string> NetworkTextFault(std::string_view field, std::string_view text) {
  const std::string quoted = "'" + std::string(field) + "'";
  for (std::size_t at = 0; at < text.size();) {
    const auto decoded = DecodeAt(text, at);
    if (!decoded) return quoted + std::string(kNotUtf8);
    if (Refused(decoded->first)) return quoted + std::string(kControlCharacter);
    at += decoded->second;
  }
  return std::nullopt;
}

std::string RefusedAsSpaces(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const auto decoded = DecodeAt(text, at);
    if (!decoded) {
      out += ' ';
      ++at;
      continue;
    }
    out += Refused(decoded->first) ? std::string_view(" ") : text.substr(at, decoded->second);
    at += decoded->second;
  }
  return out;
}

}  // namespace planora::remote
