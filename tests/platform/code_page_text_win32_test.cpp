// The texts between planora.exe's ANSI code page and a phone's UTF-8, under
// Wine's own tables of the code pages: each character that a code page
// holds comes through both ways, and one that it lacks is refused rather
// than written as '?' or as a look-alike (best fit would make "Ā" an "A").
#include "code_page_text_win32.h"

#include <gtest/gtest.h>

namespace planora {
namespace {

struct Case {
  const char* what;
  UINT codePage;
  std::string utf8;
  std::string bytes;  // in the code page
};

TEST(CodePageText, WhatTheCodePageHoldsComesThroughBothWays) {
  const Case cases[] = {
      {"plain ASCII", 1252, "RAI 1 HD", "RAI 1 HD"},
      {"empty", 1252, "", ""},
      {"Italian letters", 1252, "Citt\xC3\xA0 \xC3\xA8 perch\xC3\xA9", "Citt\xE0 \xE8 perch\xE9"},
      {"the euro in 0x80", 1252, "\xE2\x82\xAC 5", "\x80 5"},
      {"quotes and a backslash", 1252, "\"film\" \\ x", "\"film\" \\ x"},
      {"Cyrillic", 1251, "\xD0\x9F\xD0\xB5\xD1\x80\xD0\xB2\xD1\x8B\xD0\xB9", "\xCF\xE5\xF0\xE2\xFB\xE9"},
      {"Greek", 1253, "\xCE\x95\xCE\xA1\xCE\xA4", "\xC5\xD1\xD4"},
      // Shift-JIS: the second byte of "表" is 0x5C, the backslash.
      {"Japanese double bytes", 932, "\xE8\xA1\xA8 \xE3\x83\x86\xE3\x83\xAC\xE3\x83\x93",
       "\x95\x5C \x83\x65\x83\x8C\x83\x72"},
      {"UTF-8 as the code page", CP_UTF8, "\xF0\x9F\x93\xBA tv", "\xF0\x9F\x93\xBA tv"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Utf8ToCodePage(c.utf8, c.codePage), c.bytes);
    EXPECT_EQ(CodePageToUtf8(c.bytes, c.codePage), c.utf8);
    EXPECT_EQ(Utf8ToCodePageOrMarks(c.utf8, c.codePage), c.bytes);
  }
}

TEST(CodePageText, WhatTheCodePageLacksIsRefusedOrMarked) {
  const Case cases[] = {
      // Best fit would write "A", "fi" or "O": a value the user never typed.
      {"a letter with a best fit", 1252, "\xC4\x80 film", "? film"},
      {"a ligature", 1252, "\xEF\xAC\x81lm", "?lm"},
      {"Cyrillic in the Western code page", 1252, "\xD0\x9F x", "? x"},
      {"Italian in the Cyrillic code page", 1251, "citt\xC3\xA0", "citt?"},
      {"the euro in Japanese", 932, "\xE2\x82\xAC", "?"},
      {"not UTF-8 at all", 1252, "bad \xE0 byte", "bad ? byte"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Utf8ToCodePage(c.utf8, c.codePage), std::nullopt);
    EXPECT_EQ(Utf8ToCodePageOrMarks(c.utf8, c.codePage), c.bytes);
  }
  // A surrogate half in UTF-8 form is no character: refused, and marked
  // (with as many marks as the system counts bad bytes).
  const std::string half = "x\xED\xA0\x80y";
  EXPECT_EQ(Utf8ToCodePage(half, 1252), std::nullopt);
  const std::string marked = Utf8ToCodePageOrMarks(half, 1252);
  EXPECT_TRUE(marked.starts_with("x?") && marked.ends_with("?y")) << marked;
  EXPECT_EQ(marked.find_first_not_of("?", 1), marked.size() - 1) << marked;
  EXPECT_EQ(NotInCodePage("name", 1252), "'name' holds a character that this PC's code page (1252) cannot hold");
}

TEST(CodePageText, TheSystemsCodePageIsTheDefault) {
  // The tests run with Wine's code page 1252 (scripts/test-windows.sh sets the locale).
  ASSERT_EQ(GetACP(), 1252U);
  EXPECT_EQ(Utf8ToCodePage("Citt\xC3\xA0"), "Citt\xE0");
  EXPECT_EQ(CodePageToUtf8("Citt\xE0"), "Citt\xC3\xA0");
  EXPECT_EQ(NotInCodePage("channel"), "'channel' holds a character that this PC's code page (1252) cannot hold");
}

}  // namespace
}  // namespace planora
