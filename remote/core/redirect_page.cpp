#include "redirect_page.h"

#include <array>
#include <cstdint>
#include <cstdio>

namespace planora::remote {

namespace {

// For an attribute in double quotes and for text: the five characters that
// HTML gives a meaning.
std::string HtmlEscaped(std::string_view text) {
  std::string escaped;
  for (const char c : text) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      case '\'':
        escaped += "&#39;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

// A JavaScript string in double quotes, inside <script>: the backslash
// doubled; the quote, the control characters, '<', '>' and '&' as \u
// escapes, so that no "</script>" or "<!--" can end or bend the element; the
// line separators U+2028 and U+2029, which older engines take as line ends.
std::string JavaScriptString(std::string_view text) {
  std::string quoted = "\"";
  const auto unicode = [&quoted](unsigned code) {
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\u%04x", code);
    quoted += escape;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\\') {
      quoted += "\\\\";
    } else if (c < 0x20 || c == 0x7f || c == '"' || c == '<' || c == '>' || c == '&') {
      unicode(c);
    } else if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
               (static_cast<unsigned char>(text[i + 2]) == 0xA8 || static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
      unicode(static_cast<unsigned char>(text[i + 2]) == 0xA8 ? 0x2028 : 0x2029);
      i += 2;
    } else {
      quoted += static_cast<char>(c);
    }
  }
  return quoted + "\"";
}

}  // namespace

std::string RedirectPage(std::string_view url) {
  const std::string attribute = HtmlEscaped(url);
  std::string page =
      "<!DOCTYPE html>\n"
      "<html><head><meta charset=\"utf-8\">\n"
      "<meta name=\"referrer\" content=\"no-referrer\">\n"
      "<meta http-equiv=\"refresh\" content=\"0; url=";
  page += attribute;
  page +=
      "\">\n"
      "<title>planora-remote</title>\n"
      "<script>location.replace(";
  page += JavaScriptString(url);
  page +=
      ");</script>\n"
      "</head><body><p><a href=\"";
  page += attribute;
  page += "\">Open planora-remote</a></p></body></html>\n";
  return page;
}

std::string RedirectFileName(RandomSource& random) {
  std::array<std::uint8_t, 8> bytes{};
  random.Fill(bytes);
  std::string name = "remote-";
  for (const std::uint8_t byte : bytes) {
    name += "0123456789abcdef"[byte >> 4];
    name += "0123456789abcdef"[byte & 15];
  }
  return name + ".html";
}

}  // namespace planora::remote
