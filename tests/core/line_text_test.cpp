#include "line_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace planora {
namespace {

using namespace std::string_literals;

TEST(NotesText, MakesEveryLineBreakCrLfAndStopsAtAZeroByte) {
  const struct {
    std::string bytes;
    std::string notes;
  } cases[] = {
      {"", ""},
      {"a\r\nb", "a\r\nb"},
      {"a\nb\n", "a\r\nb\r\n"},
      {"a\rb\r", "a\r\nb\r\n"},
      {"a\r\rb", "a\r\n\r\nb"},
      {"a\n\r\nb", "a\r\n\r\nb"},
      {"\r\n", "\r\n"},
      {"\n\n", "\r\n\r\n"},
      {"a\r", "a\r\n"},
      {"  blanks kept \t", "  blanks kept \t"},
      {"a\nb\0c\nd"s, "a\r\nb"},
      {"\0after"s, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(NotesText(c.bytes), c.notes) << testing::PrintToString(c.bytes);
}

TEST(NotesText, LeavesCrLfTextAsItIs) {
  const std::string text = "first\r\n\r\n  third \r\nlast";
  EXPECT_EQ(NotesText(text), text);
  EXPECT_EQ(NotesText(NotesText("x\ny\rz")), NotesText("x\ny\rz"));
}

TEST(SplitLines, OneEntryPerLineAndNoneForAFinalBreak) {
  using Lines = std::vector<std::string>;
  const struct {
    std::string bytes;
    Lines lines;
  } cases[] = {
      {"", {}},
      {"A\r\n\r\nB\r\n", {"A", "", "B"}},
      {"A\r\n\r\nB", {"A", "", "B"}},
      {"A\n\nB\n", {"A", "", "B"}},
      {"A\r\rB\r", {"A", "", "B"}},
      {"A\n\r\nB", {"A", "", "B"}},
      {"\r\n", {""}},
      {"\n\n", {"", ""}},
      {" RAI 1 \r\nSKY\\x", {" RAI 1 ", "SKY\\x"}},
      {"RAI1\r\nRAI2\0RAI3\r\n"s, {"RAI1", "RAI2"}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitLines(c.bytes), c.lines) << testing::PrintToString(c.bytes);
}

}  // namespace
}  // namespace planora
