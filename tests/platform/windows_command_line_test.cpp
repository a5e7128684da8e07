#include "windows_command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace planora {
namespace {

struct SplitCase {
  const char* text;
  std::vector<std::string> arguments;
};

// Written as C++ raw strings: what stands between R"( and )" is the
// command-line text exactly.
const SplitCase kSplitCases[] = {
    {R"()", {}},
    {R"(   	 )", {}},
    {R"(/StopRecord /Exit)", {"/StopRecord", "/Exit"}},
    {R"(20 s)", {"20", "s"}},
    {"  a\t\tb  ", {"a", "b"}},
    // The viewer's start parameters: quoted parts inside an argument.
    {R"(/Minimize /CH:"RAI1" /StartRecord)", {"/Minimize", "/CH:RAI1", "/StartRecord"}},
    {R"(/Minimize /CH:"RAI 1" /StartRecord:"film__12-08-2004 21:30:00.mpg")",
     {"/Minimize", "/CH:RAI 1", "/StartRecord:film__12-08-2004 21:30:00.mpg"}},
    {R"("C:\Program Files\Vidmora\x.exe" next)", {R"(C:\Program Files\Vidmora\x.exe)", "next"}},
    // Empty quoted parts.
    {R"("")", {""}},
    {R"(a "" b)", {"a", "", "b"}},
    {R"(/CH:"" /StartRecord)", {"/CH:", "/StartRecord"}},
    // Backslashes are literal unless a quote follows them.
    {R"(a\b c\\d e\)", {R"(a\b)", R"(c\\d)", R"(e\)"}},
    {R"(a\"b)", {R"(a"b)"}},             // 1 backslash + quote: literal quote
    {R"(a\\"b c")", {R"(a\b c)"}},       // 2: one backslash, the quote opens
    {R"(a\\\"b)", {R"(a\"b)"}},          // 3: one backslash and a literal quote
    {R"(a\\\\"b c")", {R"(a\\b c)"}},    // 4: two backslashes, the quote opens
    {R"("a b\\" c)", {R"(a b\)", "c"}},  // the quote after 2 backslashes closes
    // Two quotes inside a quoted part give one, and the part goes on.
    {R"("a""b c")", {R"(a"b c)"}},
    {R"("""")", {R"(")"}},
    // An unclosed quote runs to the end of the text.
    {R"("a b)", {"a b"}},
    {R"(a" b)", {"a b"}},
    // Shell characters are plain text.
    {R"(/CH:""; touch pwned; "" x)", {"/CH:;", "touch", "pwned;", "", "x"}},
    {R"($(reboot) `id` | > &)", {"$(reboot)", "`id`", "|", ">", "&"}},
};

TEST(WindowsCommandLine, SplitsLikeTheCRunTime) {
  for (const SplitCase& c : kSplitCases) {
    EXPECT_EQ(SplitWindowsCommandLine(c.text), c.arguments) << "text: [" << c.text << "]";
  }
}

}  // namespace
}  // namespace planora
