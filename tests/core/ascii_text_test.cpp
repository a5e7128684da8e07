#include "ascii_text.h"

#include <gtest/gtest.h>

#include <string_view>

namespace planora {
namespace {

struct CaseRow {
  std::string_view a;
  std::string_view b;
  bool equal;
};

// The edges: the letters' ends, the signs beside them in the table ('@' and
// '[' sit just before A and after Z, '`' and '{' around a-z), and bytes past
// ASCII, which a locale's tolower could fold and this must not.
constexpr CaseRow kCases[] = {
    {"", "", true},
    {"Bearer", "bearer", true},
    {"LOCALHOST", "localhost", true},
    {".EXE", ".exe", true},
    {"AZ", "az", true},
    {"@", "`", false},
    {"[", "{", false},
    {"a", "ab", false},
    {"ab", "a", false},
    {"\xC3\x89", "\xC3\xA9", false},  // É and é in UTF-8: not ASCII letters
    {"\xC9", "\xE9", false},          // É and é in Latin-1
    {"caf\xC3\xA9", "CAF\xC3\xA9", true},
};

TEST(AsciiTextTest, EqualsIgnoringCaseFoldsOnlyAsciiLetters) {
  for (const CaseRow& row : kCases) {
    EXPECT_EQ(EqualsIgnoringCase(row.a, row.b), row.equal) << "'" << row.a << "' against '" << row.b << "'";
    EXPECT_EQ(EqualsIgnoringCase(row.b, row.a), row.equal) << "'" << row.b << "' against '" << row.a << "'";
  }
}

TEST(AsciiTextTest, LoweredLeavesEverythingButCapitalsAlone) {
  EXPECT_EQ(AsciiLowered("AM PM@[`{"), "am pm@[`{");
  EXPECT_EQ(AsciiLowered("\xC3\x89T\xC3\x89"), "\xC3\x89t\xC3\x89");
  EXPECT_EQ(AsciiLowered(std::string("A\0B", 3)), std::string("a\0b", 3));
  for (int c = 0; c < 256; ++c) {
    const char byte = static_cast<char>(c);
    const char expected = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : byte;
    EXPECT_EQ(AsciiLower(byte), expected) << "byte " << c;
  }
}

}  // namespace
}  // namespace planora
