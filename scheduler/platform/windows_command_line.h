#pragma once
// The argument rules of a Windows command line.
//
// The viewer and the shut-down program take their parameters as one Windows
// command-line text (/Minimize /CH:"RAI1" ...). Where a program is started
// directly rather than through a Windows shell, the text is cut into arguments
// here exactly as a Windows program's C run-time would cut it.

#include <string>
#include <string_view>
#include <vector>

namespace planora {

// Splits `text` as the Microsoft C run-time splits the arguments after the
// program name:
// - blanks and tabs outside double quotes separate arguments;
// - a double quote starts or ends a quoted part, which may sit inside an
//   argument (/CH:"RAI1" gives /CH:RAI1);
// - inside a quoted part, two double quotes give one literal double quote;
// - backslashes are literal, except before a double quote: 2n backslashes and
//   a quote give n backslashes and the quote starts or ends a quoted part,
//   2n+1 backslashes and a quote give n backslashes and a literal quote.
// An empty quoted part ("") is an empty argument; the text never names a
// program, so nothing in it is looked up or interpreted further.
std::vector<std::string> SplitWindowsCommandLine(std::string_view text);

}  // namespace planora
