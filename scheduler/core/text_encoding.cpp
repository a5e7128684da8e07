#include "text_encoding.h"

#include <array>
#include <cstddef>
#include <utility>

namespace planora {

namespace {

// The characters of the bytes 0x80 to 0x9F; every other byte is the character
// of its own number. The five undefined bytes stand for themselves too.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 0x88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 0x98
};

constexpr bool InHighControls(unsigned byte) { return byte >= 0x80 && byte < 0xA0; }

std::optional<unsigned char> Windows1252Byte(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<unsigned char>(c);
  for (std::size_t i = 0; i < kHighControls.size(); ++i) {
    if (kHighControls[i] == c) return static_cast<unsigned char>(0x80 + i);
  }
  return std::nullopt;
}

void AppendUtf8(std::string& out, char32_t c) {
  auto put = [&out](char32_t bits) { out += static_cast<char>(bits); };
  if (c < 0x80) {
    put(c);
  } else if (c < 0x800) {
    put(0xC0 | (c >> 6));
    put(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    put(0xE0 | (c >> 12));
    put(0x80 | ((c >> 6) & 0x3F));
    put(0x80 | (c & 0x3F));
  } else {
    put(0xF0 | (c >> 18));
    put(0x80 | ((c >> 12) & 0x3F));
    put(0x80 | ((c >> 6) & 0x3F));
    put(0x80 | (c & 0x3F));
  }
}

struct Decoded {
  char32_t c;
  std::size_t length;
};

// The character whose UTF-8 sequence starts at `at`, or nothing when the bytes
// there are no well-formed sequence.
std::optional<Decoded> Utf8At(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) return Decoded{lead, 1};
  std::size_t length = 0;
  char32_t c = 0;
  char32_t least = 0;  // below it, a shorter sequence would do: an overlong form
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, c = lead & 0x1F, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, c = lead & 0x0F, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, c = lead & 0x07, least = 0x10000;
  } else {
    return std::nullopt;  // a continuation byte, C0, C1 or F5 to FF
  }
  if (text.size() - at < length) return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    c = (c << 6) | (next & 0x3F);
  }
  if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
  return Decoded{c, length};
}

}  // namespace

bool IsUtf8(std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    const std::optional<Decoded> next = Utf8At(bytes, at);
    if (!next) return false;
    at += next->length;
  }
  return true;
}

TextEncoding EncodingOf(std::string_view bytes) {
  if (!IsUtf8(bytes)) return TextEncoding::Windows1252;
  return bytes.starts_with(kUtf8Bom) ? TextEncoding::Utf8WithBom : TextEncoding::Utf8;
}

std::string Windows1252ToUtf8(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size() + bytes.size() / 8);
  for (const char byte : bytes) {
    const auto b = static_cast<unsigned char>(byte);
    AppendUtf8(text, InHighControls(b) ? kHighControls[b - 0x80u] : char32_t{b});
  }
  return text;
}

std::optional<std::string> Utf8ToWindows1252(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const std::optional<Decoded> next = Utf8At(text, at);
    if (!next) return std::nullopt;
    const std::optional<unsigned char> byte = Windows1252Byte(next->c);
    if (!byte) return std::nullopt;
    bytes += static_cast<char>(*byte);
    at += next->length;
  }
  return bytes;
}

std::string DecodeText(std::string_view bytes, TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::Windows1252:
      return Windows1252ToUtf8(bytes);
    case TextEncoding::Utf8WithBom:
      if (bytes.starts_with(kUtf8Bom)) bytes.remove_prefix(kUtf8Bom.size());
      break;
    case TextEncoding::Utf8:
      break;
  }
  return std::string(bytes);
}

EncodedText EncodeText(std::string_view text, TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::Windows1252:
      if (std::optional<std::string> bytes = Utf8ToWindows1252(text)) {
        return {std::move(*bytes), TextEncoding::Windows1252};
      }
      break;  // a character the code page lacks: the file becomes UTF-8
    case TextEncoding::Utf8WithBom:
      return {std::string(kUtf8Bom).append(text), TextEncoding::Utf8WithBom};
    case TextEncoding::Utf8:
      break;
  }
  return {std::string(text), TextEncoding::Utf8};
}

}  // namespace planora
