// The Windows command-line splitter: the arguments of any text, quoted again
// by the Microsoft run-time rules, split into the same arguments; and any
// arguments, so quoted, come back as they were.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "windows_command_line.h"

namespace planora::fuzz {
namespace {

// One argument as a Microsoft C run-time reads it back: as it stands when it
// holds no blank, tab or double quote; else in double quotes, each run of
// backslashes before a quote (or the closing quote) doubled and the quote
// itself escaped.
std::string QuoteArgument(std::string_view argument) {
  if (!argument.empty() && argument.find_first_of(" \t\"") == std::string_view::npos) return std::string(argument);
  std::string quoted = "\"";
  std::size_t backslashes = 0;
  for (const char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') {
      quoted.append(2 * backslashes + 1, '\\');
    } else {
      quoted.append(backslashes, '\\');
    }
    backslashes = 0;
    quoted += c;
  }
  quoted.append(2 * backslashes, '\\');
  quoted += '"';
  return quoted;
}

std::string CommandLine(const std::vector<std::string>& arguments, std::string_view separator) {
  std::string line;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (i > 0) line += separator;
    line += QuoteArgument(arguments[i]);
  }
  return line;
}

}  // namespace
}  // namespace planora::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace planora::fuzz;
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  // Any text: split, quote, split again.
  const std::vector<std::string> arguments = planora::SplitWindowsCommandLine(text);
  for (const std::string& argument : arguments) PLANORA_FUZZ_CHECK(!argument.empty() || text.find('"') != text.npos);
  PLANORA_FUZZ_CHECK(planora::SplitWindowsCommandLine(CommandLine(arguments, " ")) == arguments);
  PLANORA_FUZZ_CHECK(planora::SplitWindowsCommandLine(CommandLine(arguments, " \t ")) == arguments);

  // Any arguments (the input cut at line feeds, blanks and quotes and all).
  std::vector<std::string> pieces;
  std::size_t begin = 0;
  while (begin <= text.size()) {
    const std::size_t end = std::min(text.find('\n', begin), text.size());
    pieces.emplace_back(text.substr(begin, end - begin));
    begin = end + 1;
  }
  PLANORA_FUZZ_CHECK(planora::SplitWindowsCommandLine(CommandLine(pieces, " ")) == pieces);
  return 0;
}
