#include "utf8_cut.h"

#include <gtest/gtest.h>

#include <string_view>

namespace planora {
namespace {

struct CutRow {
  std::string_view text;
  std::size_t at;
  std::size_t cut;
  const char* why;
};

constexpr CutRow kCuts[] = {
    {"abcdef", 3, 3, "ASCII: any byte is a boundary"},
    {"ab\xC3\xA9", 2, 2, "at a lead byte: the character starts there"},
    {"ab\xC3\xA9", 3, 2, "inside a two-byte character"},
    {"a\xE2\x82\xAC", 2, 1, "inside a three-byte character, after the lead"},
    {"a\xE2\x82\xAC", 3, 1, "inside a three-byte character, at its last byte"},
    {"a\xF0\x9F\x93\xBA", 4, 1, "inside a four-byte character, at its last byte"},
    {"a\xF0\x9F\x93\xBA", 5, 5, "at the end"},
    {"a\xF0\x9F\x93\xBA", 9, 9, "past the end"},
    {"\xC3\xA9", 1, 0, "the first character"},
    {"ab\x80", 2, 2, "a stray continuation byte after ASCII: the ASCII byte stays"},
    {"a\x80\x80\x80\x80\x80", 5, 2, "stray continuation bytes: at most three go"},
    {"\x80\x80", 1, 0, "stray continuation bytes at the start"},
};

TEST(Utf8CutTest, CutsBeforeTheCharacterThatWouldSplit) {
  for (const CutRow& row : kCuts) EXPECT_EQ(Utf8CutPoint(row.text, row.at), row.cut) << row.why;
}

}  // namespace
}  // namespace planora
