#include "windows_command_line.h"

namespace planora {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::vector<std::string> SplitWindowsCommandLine(std::string_view text) {
  std::vector<std::string> arguments;
  std::size_t at = 0;
  while (true) {
    while (at < text.size() && IsBlank(text[at])) ++at;
    if (at == text.size()) return arguments;

    std::string argument;
    bool quoted = false;
    while (at < text.size() && (quoted || !IsBlank(text[at]))) {
      const char c = text[at];
      if (c == '\\') {
        std::size_t backslashes = 0;
        while (at < text.size() && text[at] == '\\') {
          ++backslashes;
          ++at;
        }
        if (at < text.size() && text[at] == '"') {
          argument.append(backslashes / 2, '\\');
          if (backslashes % 2 == 1) {
            argument += '"';
            ++at;
          }
          // With an even count the quote is left for the next round, which
          // takes it as the start or end of a quoted part.
        } else {
          argument.append(backslashes, '\\');
        }
      } else if (c == '"') {
        if (quoted && at + 1 < text.size() && text[at + 1] == '"') {
          argument += '"';
          at += 2;
        } else {
          quoted = !quoted;
          ++at;
        }
      } else {
        argument += c;
        ++at;
      }
    }
    arguments.push_back(std::move(argument));
  }
}

}  // namespace planora
