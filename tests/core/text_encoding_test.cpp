#include "text_encoding.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace planora {
namespace {

std::string Byte(unsigned value) { return std::string(1, static_cast<char>(value)); }

TEST(Windows1252, EveryByteComesBackThroughUtf8) {
  for (unsigned value = 0; value < 256; ++value) {
    const std::string text = Windows1252ToUtf8(Byte(value));
    EXPECT_TRUE(IsUtf8(text)) << value;
    EXPECT_EQ(Utf8ToWindows1252(text), Byte(value)) << value;
  }
}

TEST(Windows1252, BytesAndTheirCharacters) {
  const struct {
    unsigned byte;
    std::string_view text;
  } cases[] = {
      {0x00, std::string_view("\0", 1)},
      {0x41, "A"},
      {0x7F, "\x7F"},
      {0x80, "\u20AC"},  // €
      {0x8A, "\u0160"},  // Š
      {0x92, "\u2019"},  // ’
      {0x9F, "\u0178"},  // Ÿ
      {0xA0, "\u00A0"},  // no-break space
      {0xE8, "\u00E8"},  // è
      {0xFF, "\u00FF"},  // ÿ
      // The five bytes the code page leaves undefined stand for themselves.
      {0x81, "\u0081"},
      {0x8D, "\u008D"},
      {0x8F, "\u008F"},
      {0x90, "\u0090"},
      {0x9D, "\u009D"},
  };
  for (const auto& [byte, text] : cases) {
    EXPECT_EQ(Windows1252ToUtf8(Byte(byte)), text) << byte;
    EXPECT_EQ(Utf8ToWindows1252(text), Byte(byte)) << byte;
  }
  EXPECT_EQ(Windows1252ToUtf8("caff\xE8 \x80 5"), "caff\u00E8 \u20AC 5");
}

TEST(Windows1252, TextItCannotHoldHasNoBytes) {
  for (std::string_view text : {
           "\u2192",    // →
           "a\u0142b",  // ł
           "\u0080",    // the C1 controls other than the five undefined bytes
           "\u009F", "\u0100",
           "\U0001F600",  // beyond the basic plane
           "caff\xE8",    // not UTF-8 at all
       }) {
    EXPECT_EQ(Utf8ToWindows1252(text), std::nullopt) << text;
  }
  EXPECT_EQ(Utf8ToWindows1252(""), "");
}

TEST(Utf8, WellFormedOrNot) {
  const struct {
    std::string_view bytes;
    bool utf8;
  } cases[] = {
      {"", true},
      {"plain ASCII\r\n", true},
      {"\xC2\x80", true},      // U+0080, the least of two bytes
      {"\xDF\xBF", true},      // U+07FF
      {"\xE0\xA0\x80", true},  // U+0800
      {"\xED\x9F\xBF", true},  // U+D7FF, just below the surrogates
      {"\xEE\x80\x80", true},  // U+E000, just above them
      {"\xEF\xBB\xBF"
       "abc",
       true},                      // with the byte-order mark
      {"\xEF\xBF\xBF", true},      // U+FFFF
      {"\xF0\x90\x80\x80", true},  // U+10000
      {"\xF4\x8F\xBF\xBF", true},  // U+10FFFF, the greatest
      {"caff\xE8", false},         // Windows-1252
      {"\x80", false},             // a continuation byte alone
      {"\xBF", false},
      {"\xC0\x80", false},  // overlong forms
      {"\xC1\xBF", false},
      {"\xE0\x80\x80", false},
      {"\xE0\x9F\xBF", false},
      {"\xF0\x80\x80\x80", false},
      {"\xF0\x8F\xBF\xBF", false},
      {"\xED\xA0\x80", false},  // surrogate halves
      {"\xED\xBF\xBF", false},
      {"\xF4\x90\x80\x80", false},  // above U+10FFFF
      {"\xF5\x80\x80\x80", false},
      {"\xFE", false},
      {"\xFF", false},
      {"a\xC3", false},  // sequences cut short
      {"\xE2\x82", false},
      {"\xF0\x9F\x98", false},
      {"\xC3"
       "A",
       false},  // a lead byte without its continuation
      {"\xE2\x82"
       "A",
       false},
  };
  for (const auto& [bytes, utf8] : cases) EXPECT_EQ(IsUtf8(bytes), utf8) << ::testing::PrintToString(bytes);
}

TEST(TextEncoding, AFileIsUtf8WhenWholeElseWindows1252) {
  const struct {
    std::string_view bytes;
    TextEncoding encoding;
    std::string_view text;
  } cases[] = {
      {"", TextEncoding::Utf8, ""},
      {"RAI1\r\n", TextEncoding::Utf8, "RAI1\r\n"},
      {"caff\xC3\xA8", TextEncoding::Utf8, "caff\u00E8"},
      {"\xEF\xBB\xBF"
       "caff\xC3\xA8",
       TextEncoding::Utf8WithBom, "caff\u00E8"},
      {"\xEF\xBB\xBF", TextEncoding::Utf8WithBom, ""},
      {"\xEF\xBB\xBF\xEF\xBB\xBFx", TextEncoding::Utf8WithBom, "\uFEFFx"},  // one mark is the file's
      {"caff\xE8", TextEncoding::Windows1252, "caff\u00E8"},
      // One byte that is not UTF-8 makes the whole file Windows-1252.
      {"a\xC2\xA0"
       "b\xE8",
       TextEncoding::Windows1252, "a\u00C2\u00A0b\u00E8"},
      {"\xEF\xBB\xBF\xE8", TextEncoding::Windows1252, "\u00EF\u00BB\u00BF\u00E8"},
  };
  for (const auto& [bytes, encoding, text] : cases) {
    const std::string shown = ::testing::PrintToString(bytes);
    EXPECT_EQ(EncodingOf(bytes), encoding) << shown;
    EXPECT_EQ(DecodeText(bytes, encoding), text) << shown;
    // Written back in its own encoding, the file is what it was.
    const EncodedText back = EncodeText(text, encoding);
    EXPECT_EQ(back.bytes, bytes) << shown;
    EXPECT_EQ(back.encoding, encoding) << shown;
  }
}

TEST(TextEncoding, TextWindows1252CannotHoldIsWrittenAsUtf8) {
  const struct {
    std::string_view text;
    TextEncoding encoding;
    std::string_view bytes;
    TextEncoding written;
  } cases[] = {
      {"caff\u00E8 \u20AC", TextEncoding::Windows1252, "caff\xE8 \x80", TextEncoding::Windows1252},
      {"caff\u00E8 \u2192", TextEncoding::Windows1252, "caff\xC3\xA8 \xE2\x86\x92", TextEncoding::Utf8},
      {"\u0081\u0142", TextEncoding::Windows1252, "\xC2\x81\xC5\x82", TextEncoding::Utf8},
      {"caff\u00E8", TextEncoding::Utf8, "caff\xC3\xA8", TextEncoding::Utf8},
      {"caff\u00E8", TextEncoding::Utf8WithBom,
       "\xEF\xBB\xBF"
       "caff\xC3\xA8",
       TextEncoding::Utf8WithBom},
  };
  for (const auto& [text, encoding, bytes, written] : cases) {
    const EncodedText encoded = EncodeText(text, encoding);
    EXPECT_EQ(encoded.bytes, bytes) << text;
    EXPECT_EQ(encoded.encoding, written) << text;
  }
}

}  // namespace
}  // namespace planora
