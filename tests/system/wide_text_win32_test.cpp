#include "wide_text_win32.h"

#include <gtest/gtest.h>

#include <string>

namespace planora {
namespace {

struct WideRow {
  std::string bytes;
  UINT codePage;
  std::wstring wide;
  const char* why;
};

TEST(WideText, BothWaysThroughACodePage) {
  const WideRow rows[] = {
      {"", CP_UTF8, L"", "nothing"},
      {"Canale 5", CP_UTF8, L"Canale 5", "ASCII"},
      {"caff\xC3\xA8 \xE2\x82\xAC", CP_UTF8, L"caff\u00E8 \u20AC", "UTF-8 of two and three bytes"},
      {"caff\xE8 \x80", 1252, L"caff\u00E8 \u20AC", "Windows-1252, its euro sign included"},
      {std::string("a\0b", 3), CP_UTF8, std::wstring(L"a\0b", 3), "a zero byte is kept, not an end"},
  };
  for (const WideRow& row : rows) {
    EXPECT_EQ(WideFrom(row.bytes, row.codePage), row.wide) << row.why;
    EXPECT_EQ(NarrowFrom(row.wide, row.codePage), row.bytes) << row.why;
  }
}

TEST(WideText, WhatTheCodePageLacksShowsAsMarks) {
  EXPECT_EQ(NarrowFrom(L"\u65E5 x", 1252), "? x");
  EXPECT_EQ(WideFrom("a\xFF"
                     "b",
                     CP_UTF8),
            L"a\uFFFDb");  // a bad byte
}

}  // namespace
}  // namespace planora
