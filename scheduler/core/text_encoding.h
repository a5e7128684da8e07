#pragma once
// The encodings of the side files. memo.txt and canali.txt are written by the
// scheduler and by hand, on Windows as well as here: a file whose bytes are
// well-formed UTF-8 throughout (with or without a byte-order mark) is UTF-8;
// any other file is Windows-1252, the ANSI code page of the Italian Windows
// that wrote it. Inside the program every text is UTF-8.

#include <optional>
#include <string>
#include <string_view>

namespace planora {

enum class TextEncoding {
  Utf8,
  Utf8WithBom,  // UTF-8 that starts with the byte-order mark
  Windows1252,
};

inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// Whether `bytes` is well-formed UTF-8: every sequence complete and in its
// shortest form, no surrogate halves, nothing above U+10FFFF.
bool IsUtf8(std::string_view bytes);

// The encoding of a file that holds `bytes`.
TextEncoding EncodingOf(std::string_view bytes);

// Windows-1252 bytes as UTF-8 text. The five bytes that the code page leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) become the control characters of
// the same number (U+0081 ...), so that every byte comes back.
std::string Windows1252ToUtf8(std::string_view bytes);

// UTF-8 text as Windows-1252 bytes; nothing when a character has no byte in
// the code page, or when `text` is not UTF-8.
std::optional<std::string> Utf8ToWindows1252(std::string_view text);

// A file's bytes, in `encoding`, as UTF-8 text; the byte-order mark is dropped.
std::string DecodeText(std::string_view bytes, TextEncoding encoding);

struct EncodedText {
  std::string bytes;
  TextEncoding encoding;  // what the bytes are in
};

// UTF-8 text as the bytes of a file in `encoding` (Utf8WithBom puts the mark in
// front). A text that Windows-1252 cannot hold comes back as UTF-8 instead.
EncodedText EncodeText(std::string_view text, TextEncoding encoding);

}  // namespace planora
