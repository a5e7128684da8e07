// What a name or a channel from the network may hold: each refused range at
// both its edges, beside the allowed characters next to it, and text that is
// not UTF-8 (an overlong NUL among it).
#include "network_text.h"

#include <gtest/gtest.h>

#include <string>

namespace planora::remote {
namespace {

// The UTF-8 form of `point`.
std::string Utf8(char32_t point) {
  std::string out;
  if (point < 0x80) {
    out += static_cast<char>(point);
  } else if (point < 0x800) {
    out += static_cast<char>(0xC0 | (point >> 6));
    out += static_cast<char>(0x80 | (point & 0x3F));
  } else if (point < 0x10000) {
    out += static_cast<char>(0xE0 | (point >> 12));
    out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (point & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (point >> 18));
    out += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (point & 0x3F));
  }
  return out;
}

TEST(NetworkText, RefusesEachControlRangeToItsEdgesAndKeepsItsNeighbours) {
  struct Case {
    char32_t point;
    bool refused;
  };
  const Case cases[] = {
      // C0, then the first printable character.
      {0x0000, true},
      {0x0001, true},
      {0x0009, true},
      {0x000A, true},
      {0x000D, true},
      {0x001B, true},
      {0x001F, true},
      {0x0020, false},
      // DEL and C1, between the last ASCII character and the no-break space.
      {0x007E, false},
      {0x007F, true},
      {0x0080, true},
      {0x0085, true},
      {0x009B, true},
      {0x009F, true},
      {0x00A0, false},
      {0x00E8, false},  // è
      {0x00F1, false},  // ñ
      // The marks, beside the zero-width joiner and the hyphen.
      {0x200D, false},
      {0x200E, true},
      {0x200F, true},
      {0x2010, false},
      // Embeddings and overrides, beside the line separator and the narrow no-break space.
      {0x2029, false},
      {0x202A, true},
      {0x202D, true},
      {0x202E, true},
      {0x202F, false},
      // Isolates, beside the invisible plus and the superscript zero.
      {0x2064, false},
      {0x2066, true},
      {0x2068, true},
      {0x2069, true},
      {0x2070, false},
      {0x1F4FA, false},  // a television
      {0x10FFFF, false},
  };
  for (const Case& c : cases) {
    for (const std::string& text : {Utf8(c.point), "film " + Utf8(c.point) + " 2", "a" + Utf8(c.point)}) {
      const std::optional<std::string> fault = NetworkTextFault("name", text);
      if (c.refused) {
        EXPECT_EQ(fault, "'name' holds a control character") << std::hex << "U+" << static_cast<unsigned>(c.point);
      } else {
        EXPECT_EQ(fault, std::nullopt) << std::hex << "U+" << static_cast<unsigned>(c.point);
      }
    }
  }
  EXPECT_EQ(NetworkTextFault("channel", "RAI1\x1b[2J"), "'channel' holds a control character");
  EXPECT_EQ(NetworkTextFault("name", ""), std::nullopt);
  EXPECT_EQ(NetworkTextFault("name", "Il Commissario Montalbano: l'età"), std::nullopt);
}

TEST(NetworkText, RefusesTextThatIsNotUtf8) {
  const std::string cases[] = {
      "\xC0\x80",          // an overlong NUL, which a decoder may take for one
      "\xC1\xBF",          // an overlong DEL
      "\xE0\x80\x8A",      // an overlong line feed
      "\xF0\x80\x80\x80",  // an overlong NUL in four bytes
      "\xED\xA0\x80",      // a surrogate
      "\xED\xBF\xBF",      // the last surrogate
      "\xF4\x90\x80\x80",  // past U+10FFFF
      "\xF8\x88\x80\x80\x80",
      "\x80",        // a continuation alone
      "film \xC3",   // cut short at the end
      "\xE2\x80 x",  // cut short inside
      "\xC3\x28",    // a lead byte and no continuation
      "\xFF",
      "caf\xE9",  // Latin-1
  };
  for (const std::string& text : cases) {
    EXPECT_EQ(NetworkTextFault("name", text), "'name' is not UTF-8 text") << testing::PrintToString(text);
  }
  // The last well-formed neighbours of those.
  for (const char* text :
       {"\xC2\x80x", "\xE0\xA0\x80", "\xED\x9F\xBF", "\xEE\x80\x80", "\xF0\x90\x80\x80", "\xF4\x8F\xBF\xBF"}) {
    EXPECT_NE(NetworkTextFault("name", text), "'name' is not UTF-8 text") << testing::PrintToString(text);
  }
}

// A device's own name is taken whatever it holds: each refused character,
// and each stray byte, one space.
TEST(NetworkText, RefusedCharactersBecomeSpacesInATextTakenAnyway) {
  const struct {
    std::string text;
    std::string taken;
  } cases[] = {
      {"living-room phone", "living-room phone"},
      {"a\tb\r\n", "a b  "},
      {"a\x1b[2Jb\x7f", "a [2Jb "},
      {"phone\xE2\x80\xAEgpm.exe", "phone gpm.exe"},
      {"\xC2\x85x\xC2\x9F", " x "},
      {"\xE2\x81\xA6x\xE2\x81\xA9", " x "},
      {"\xC0\x80 \xFF", "    "},
      {"t\xC3\xA9l\xC3\xA9phone \xC2\xA0\xE2\x80\x8D\xF0\x9F\x93\xBA",
       "t\xC3\xA9l\xC3\xA9phone \xC2\xA0\xE2\x80\x8D\xF0\x9F\x93\xBA"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RefusedAsSpaces(c.text), c.taken) << testing::PrintToString(c.text);
    EXPECT_EQ(NetworkTextFault("name", RefusedAsSpaces(c.text)), std::nullopt) << testing::PrintToString(c.text);
  }
}

}  // namespace
}  // namespace planora::remote
